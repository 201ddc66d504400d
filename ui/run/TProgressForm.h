#pragma once

#include <QDialog>

#include <cstddef>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

// Shows how far a long change has got, over the main window, with a button
// that stops it after the file in hand. Esc and the close box stop it too.
class TProgressForm : public QDialog {
    Q_OBJECT
public:
    explicit TProgressForm(QWidget* parent = nullptr);

    QLabel* ProgressLabel;
    QLabel* FileNameLabel;
    QProgressBar* ProgressBar;
    QPushButton* StopBitBtn;

    // What the run is doing, such as "日付を変更しています".
    void SetAction(const QString& action);
    void SetProgress(std::size_t done, std::size_t total, const std::string& name);
    // After a stop was asked for: the button cannot be pressed twice.
    void ShowStopping();
    // Stopped, but the file in hand does not come back: the window will not
    // wait for it.
    void ShowNotAnswering();

signals:
    void StopRequested();
    // Ctrl+Q or Ctrl+W: the program is to close, as from the main window.
    void CloseRequested();

public slots:
    void reject() override;

private:
    QString action_;
    bool stopping_ = false;
};
