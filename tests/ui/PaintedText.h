#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>
#include <QWidget>

#include <algorithm>
#include <vector>

// The text a widget really paints, and where: the widget is rendered into a
// device whose engine keeps each piece of text with its position and drops
// everything else. Shows what elision and clipping left of a text.
struct PaintedText {
    QString text;
    QPointF position;  // of the baseline's start, in the widget's coordinates
};

class TextRecorder final : public QPaintDevice, private QPaintEngine {
public:
    explicit TextRecorder(QSize size) : QPaintEngine(QPaintEngine::AllFeatures), size_(size) {}
    ~TextRecorder() override = default;

    std::vector<PaintedText> texts;

    QPaintEngine* paintEngine() const override { return const_cast<TextRecorder*>(this); }

private:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& changed) override
    {
        if (changed.state() & QPaintEngine::DirtyTransform) {
            transform_ = changed.transform();
        }
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawTextItem(const QPointF& position, const QTextItem& item) override
    {
        texts.push_back({item.text(), transform_.map(position)});
    }
    Type type() const override { return QPaintEngine::User; }

    QSize size_;
    QTransform transform_;
};

inline std::vector<PaintedText> TextPaintedBy(QWidget* widget)
{
    TextRecorder recorder(widget->size());
    widget->render(&recorder, QPoint(), QRegion(), QWidget::DrawChildren);
    return recorder.texts;
}

// The text painted with its baseline inside area, pieces joined left to right
// (a line of text is often painted in several pieces, one a script or font).
inline QString TextPaintedIn(QWidget* widget, const QRect& area)
{
    std::vector<PaintedText> texts = TextPaintedBy(widget);
    std::stable_sort(texts.begin(), texts.end(),
                     [](const PaintedText& a, const PaintedText& b) { return a.position.x() < b.position.x(); });
    QString joined;
    for (const PaintedText& text : texts) {
        if (area.contains(text.position.toPoint())) {
            joined += text.text;
        }
    }
    return joined;
}
