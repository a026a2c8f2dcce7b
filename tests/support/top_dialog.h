#pragma once

// The dialog on top of the overlay of the page that holds `inside` (the
// page itself, or any view on it), or nullptr when none is open.
class QWidget;

namespace vantrel::test {

QWidget *topDialog(const QWidget *inside);

} // namespace vantrel::test
