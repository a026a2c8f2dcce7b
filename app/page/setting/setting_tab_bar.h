#pragma once

#include <QStringList>
#include <QWidget>

namespace vantrel {

// The tab strip of the settings: labels side by side in equal parts of a
// fixed width; the selected one white with a rounded underline, the others
// at half opacity. A press reports the tab; the owner selects it.
class SettingTabBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 44;

    SettingTabBar(const QStringList &labels, int width, QWidget *parent = nullptr);

    QStringList labels() const { return _labels; }
    int current() const { return _current; }
    void setCurrent(int index);
    int count() const { return int(_labels.size()); }
    QRect tabRect(int index) const;

    QSize sizeHint() const override;

signals:
    void tabPressed(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QStringList _labels;
    int _current = 0;
};

} // namespace vantrel
