#pragma once

class QMargins;
class QWidget;

namespace vantrel {

// A place in a column for a part that comes and goes with a read (a notice,
// a locked project, a list of recent projects): the box keeps its place
// among its neighbours and is hidden while it holds nothing, so that the
// part arriving or going moves nothing else but what is below it. `room` is
// the space the box keeps around the part while it shows.
QWidget *partSlot(const QMargins &room, QWidget *parent);

// Puts `fresh` (or nothing) into `slot` in place of `old`, which goes as
// `retireWidget` lets it; the slot shows while it holds a part. A part made
// with the slot as its parent is styled once; one made elsewhere is styled
// again with all it holds as it moves in.
void fillPartSlot(QWidget *slot, QWidget *old, QWidget *fresh);

} // namespace vantrel
