#pragma once

class QScrollArea;
class QWidget;

namespace vantrel {

// A frameless scroll area on the page's own background that scrolls only
// vertically and sizes its content to its width; `content` becomes its widget
// when given.
QScrollArea *plainScrollArea(QWidget *content = nullptr);

} // namespace vantrel
