#include "support/painted_bars.h"

#include "widget/info_bar.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace vantrel::test {
namespace {

struct PaintedBar
{
    QPointer<InfoBar> bar;
    QPointer<QWidget> window;
    // The widgets the bar was under when it was painted, nearest first.
    std::vector<QPointer<QWidget>> ancestors;
    QString text;
    bool taken = false;
};

class PaintedBarRecorder : public QObject
{
public:
    std::vector<PaintedBar> bars;

    PaintedBar *find(const InfoBar *bar)
    {
        for (PaintedBar &painted : bars)
            if (painted.bar == bar)
                return &painted;
        return nullptr;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto *bar = qobject_cast<InfoBar *>(watched);
        if (!bar || !bar->isVisible() || bar->property("taken").toBool() || find(bar))
            return false;
        PaintedBar painted;
        painted.bar = bar;
        painted.window = bar->window();
        for (QWidget *up = bar->parentWidget(); up; up = up->parentWidget())
            painted.ancestors.emplace_back(up);
        painted.text = bar->title() + QLatin1Char('|') + bar->content();
        bars.push_back(std::move(painted));
        return false;
    }
};

PaintedBarRecorder *&recorderSlot()
{
    static PaintedBarRecorder *made = nullptr;
    return made;
}

bool wasUnder(const PaintedBar &painted, const QWidget *root)
{
    if (painted.bar)
        return root->isAncestorOf(painted.bar);
    for (const QPointer<QWidget> &up : painted.ancestors)
        if (up == root)
            return true;
    return false;
}

} // namespace

void recordPaintedBars()
{
    if (recorderSlot())
        return;
    recorderSlot() = new PaintedBarRecorder;
    recorderSlot()->setParent(qApp);
    qApp->installEventFilter(recorderSlot());
}

QStringList takePaintedBars(const QWidget *root)
{
    QStringList out;
    PaintedBarRecorder *recording = recorderSlot();
    if (!recording || !root)
        return out;
    const QWidget *window = root->window();
    for (PaintedBar &painted : recording->bars) {
        if (painted.taken || painted.window != window || !wasUnder(painted, root))
            continue;
        painted.taken = true;
        if (painted.bar)
            painted.bar->setProperty("taken", true);
        out << painted.text;
    }
    // What is gone and taken is no longer needed.
    std::erase_if(recording->bars, [](const PaintedBar &painted) { return painted.taken && !painted.bar; });
    return out;
}

void markBarTaken(const InfoBar *bar)
{
    if (PaintedBarRecorder *recording = recorderSlot())
        if (PaintedBar *painted = recording->find(bar))
            painted->taken = true;
}

} // namespace vantrel::test
