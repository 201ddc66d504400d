// The references for start-up: the least a Qt Widgets program does to show a
// window, and (with --text) the same window showing one line of Japanese in
// the font the program uses, which adds the cost of any text at all.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(472, 460);
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0) {
        auto* label = new QLabel(QStringLiteral("日付を変更したいﾌｧｲﾙを選択して変更ﾎﾞﾀﾝを押してください。"), &window);
        QFont font;
        font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")});
        font.setPixelSize(12);
        label->setFont(font);
        label->move(14, 8);
    }
    window.show();
    return QApplication::exec();
}
