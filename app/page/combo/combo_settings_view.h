#pragma once

#include <QPointer>
#include <QWidget>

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
class ComboSettingsView : public QWidget
{
    Q_OBJECT
public:
    explicit ComboSettingsView(qint64 comboId, QWidget *parent = nullptr);
    ~ComboSettingsView() override;

    void setExpanded(bool expanded);
    ComboDetailController *controller() const;
    ComboMulSpecView *mulSpecView() const { return _mulSpec; }

    // A money box: "￥" before it, digits and one "." with two decimals.
    static QLineEdit *moneyBox(const QString &placeholder, int width, QWidget *parent = nullptr);
    // A box for a whole number of at most `digits` digits.
    static QLineEdit *countBox(const QString &placeholder, int width, int digits, QWidget *parent = nullptr);

    // "自定义水印" with a chosen file (the file dialog's part is done).
    void useWatermarkFile(const QString &file);
    // "支付定金" / "支付全款": asks for the merchant verification first when
    // the studio has none.
    void choosePayment(int needPay);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _build();
    void _syncTags();
    void _syncCats();
    void _syncVisibility();
    QWidget *_basicCard();
    QWidget *_specCard();
    QWidget *_serviceCard();
    QWidget *_settingCard();

    qint64 _comboId;
    bool _expanded = false;
    QScrollArea *_scroll = nullptr;
    QWidget *_form = nullptr;
    QPushButton *_tab = nullptr;
    QPushButton *_catButton = nullptr;
    QWidget *_tagRow = nullptr;
    FlowLayout *_tags = nullptr;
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
