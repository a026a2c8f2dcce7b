#pragma once

#include "model/combo.h"
#include "platform/registry.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace vantrel {

class ComboDetailController;
class ComboDetailPane;

// The full-window editor of one package, pushed on the root navigator: the
// title bar (close, cover, title, "分享", "保存" while edited) over the
// detail pane. The page leases the package's ComboDetailController under
// "id-" + id for as long as it is open.
class ComboPage : public QWidget
{
    Q_OBJECT
public:
    explicit ComboPage(const Combo &combo, QWidget *parent = nullptr);
    ~ComboPage() override;

    static bool open(const Combo &combo);
    static QString routeName();
    static QString comboArgument();

    ComboDetailController *controller() const { return _controller; }
    QPushButton *saveButton() const { return _save; }

    // The title bar's actions.
    void requestClose();
    void requestSave();
    void requestShare();

private:
    void _sync();
    void _closePage();

    Lease<ComboDetailController> _lease;
    ComboDetailController *_controller = nullptr;
    QLabel *_cover = nullptr;
    QLabel *_title = nullptr;
    QPushButton *_save = nullptr;
    QStackedWidget *_body = nullptr;
    ComboDetailPane *_pane = nullptr;
};

} // namespace vantrel
