#pragma once

#include <QList>
#include <QPointer>
#include <QString>

class QScrollArea;
class QWidget;

namespace vantrel {

class OverlayHost;

// What a person sees of a form or a list that its owner builds anew: how far
// its scroll area is scrolled, and the field with the focus. Made before the
// old widgets go, restored once the new ones are in place:
//
//     RebuildKeeper keep(area, {oldForm}, this);
//     ... the old form goes, the new one is built ...
//     keep.restore(area, {newForm});
//
// While the old widgets go, the focus waits on `stay`: a widget with the
// focus that is hidden hands it on to the next field, and a scroll area
// scrolls to that field, which would throw the form back to its top. When a
// dialog over the page (a loading sign) holds the focus, the field it gives
// the focus back to is the one kept. Afterwards the widget of the same
// object name in the same part (the n-th of that name) takes the focus back,
// with a box's cursor where it was, and is kept in view; the scroll position
// comes back as soon as the new content is tall enough for it, unless the
// user scrolls first.
class RebuildKeeper
{
public:
    RebuildKeeper(QScrollArea *area, const QList<QWidget *> &oldParts, QWidget *stay);

    void restore(QScrollArea *area, const QList<QWidget *> &newParts) const;

    // The scroll area that shows `widget` (nullptr when none does).
    static QScrollArea *areaOf(QWidget *widget);

private:
    int _value = 0;
    int _part = -1;
    QString _name;
    int _nth = 0;
    int _cursor = -1;
    QPointer<QWidget> _stay;
    // The page's dialogs, when one of them held the focus.
    QPointer<OverlayHost> _host;
};

} // namespace vantrel
