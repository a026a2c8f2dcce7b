#pragma once

#include "page/combo/showcase_editor_views.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vantrel {

class ComboDetailController;
class ComboMulSpecView;
class FlowLayout;

// The package editor's form: "基本信息", "规格信息", "服务信息" and "设置", in
// one scrolling column of cards, with the tab at its left edge that widens
// or narrows the preview. The boxes take their start value when the form
// is built from a loaded package and keep what the user types afterwards.
class ComboSettingsView : public ShowcaseSettingsView
{
    Q_OBJECT
public:
    explicit ComboSettingsView(qint64 comboId, QWidget *parent = nullptr);
    ~ComboSettingsView() override;

    ComboDetailController *controller() const;
    ComboMulSpecView *mulSpecView() const { return _mulSpec; }

    // A money box: "￥" before it, digits and one "." with two decimals.
    static QLineEdit *moneyBox(const QString &placeholder, int width, QWidget *parent = nullptr);
    // A box for a whole number of at most `digits` digits.
    static QLineEdit *countBox(const QString &placeholder, int width, int digits, QWidget *parent = nullptr);

    void useWatermarkFile(const QString &file) override;
    // "支付定金" / "支付全款": asks for the merchant verification first when
    // the studio has none.
    void choosePayment(int needPay);

private:
    void _build() override;
    void _editorChanged() override;
    void _syncVisibility();
    QWidget *_basicCard();
    QWidget *_specCard();
    QWidget *_serviceCard();
    QWidget *_settingCard();

    QWidget *_form = nullptr;
    QWidget *_single = nullptr;
    ComboMulSpecView *_mulSpec = nullptr;
    QWidget *_markBlock = nullptr;
    QWidget *_depositRow = nullptr;
    QWidget *_rateBox = nullptr;
    QWidget *_depositBox = nullptr;
    QWidget *_clothingBox = nullptr;
    QWidget *_markPreview = nullptr;
};

} // namespace vantrel
