#pragma once

#include "platform/registry.h"
#include "widget/dialog_handle.h"

#include <QWidget>

class QVBoxLayout;

namespace vantrel {

class GlobalComboSettingController;
class GlobalPortSettingController;
class ShowcaseSettingController;

// "套系预设" / "作品预设": the mark section and the payment (packages) or
// privacy (portfolios) section over "保存"; no controls until the preset
// has loaded. The dialog leases its controller by type while it is open.
class ShowcaseSettingDialog : public QWidget
{
    Q_OBJECT
public:
    static DialogHandle openCombo(QWidget *context);
    static DialogHandle openPortfolio(QWidget *context);

    explicit ShowcaseSettingDialog(bool portfolio, QWidget *parent = nullptr);
    ~ShowcaseSettingDialog() override;

    ShowcaseSettingController *controller() const { return _controller; }
    void choosePayment(int needPay);
    void save();

private:
    void _build();
    // The form's parts: the mark, then the kind's privacy or payment
    // settings, and the foot with "保存".
    void _addMarkSection(QVBoxLayout *column, bool portfolio);
    void _addPrivacySection(QVBoxLayout *column);
    void _addPaymentSection(QVBoxLayout *column);
    void _addFooter(QVBoxLayout *outer, bool portfolio);

    Lease<GlobalComboSettingController> _comboLease;
    Lease<GlobalPortSettingController> _portLease;
    ShowcaseSettingController *_controller = nullptr;
    QWidget *_content = nullptr;
    QVBoxLayout *_column = nullptr;
};

} // namespace vantrel
