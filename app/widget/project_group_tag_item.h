#pragma once

#include "model/project_group_tag.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <functional>

namespace vantrel {

// The chip of one project column: a pill reading "#  " and the title (and,
// when asked, the count the screen gives), outlined in the border colour
// while selected. The text is in the accent colour when selected, white
// when light, else white at 50 %. It keeps no state but whether it is
// selected, which its owner may change in place.
class ProjectGroupTagItem : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        bool light = false;
        bool selected = false;
        ProjectGroupTag tag;
        bool showCount = false;
        qint64 count = 0;
        QColor borderColor;
        std::function<void(const ProjectGroupTag &tag)> onTap;
    };

    explicit ProjectGroupTagItem(Options options, QWidget *parent = nullptr);

    // A bright chip of an attached tag with its remove button on its top
    // right corner, in a holder that has room for the button's overhang.
    static QWidget *attached(const ProjectGroupTag &tag, std::function<void()> onRemove, QWidget *parent = nullptr);

    const ProjectGroupTag &tag() const { return _options.tag; }
    bool isSelected() const { return _options.selected; }
    void setSelected(bool selected)
    {
        if (_options.selected == selected)
            return;
        _options.selected = selected;
        update();
    }
    // What the chip reads.
    QString text() const;
    QColor textColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Options _options;
    bool _hovered = false;
};

// The small round button that removes a chip: a 15-pixel disc with a
// painted cross (no glyph of a font), brighter while the pointer is over it.
class TagRemoveButton : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kSide = 15;

    explicit TagRemoveButton(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {kSide, kSide}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
};

} // namespace vantrel
