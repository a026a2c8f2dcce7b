#include "page/combo/combo_dialogs.h"

#include "page/combo/showcase_code_dialog.h"

#include "constants/my_strings.h"
#include "controller/combo/combo_controller.h"
#include "controller/main/main_controller.h"
#include "model/combo.h"
#include "platform/registry.h"
#include "service/combo_service.h"
#include "utils/common_util.h"
#include "widget/common_dialog.h"
#include "widget/flyout/menu_flyout.h"
#include "widget/text_entry_panel.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// The body of the name dialogs.
class ComboNameBody : public QWidget
{
public:
    ComboNameBody(const QString &initial, bool filterName, const QString &noun)
    {
        setObjectName(QStringLiteral("comboNameDialog"));
        auto *panel = new TextEntryPanel(QStringLiteral("输入") + noun + QStringLiteral("名称"), 20, this);
        _box = panel->box();
        _box->setFixedHeight(40);
        _box->setText(initial);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(panel);
        setFocusProxy(_box);
        if (filterName) {
            connect(_box, &QLineEdit::textEdited, this, [this](const QString &text) {
                QString kept = text;
                kept.remove(MyStrings::namePattern());
                if (kept != text)
                    _box->setText(kept);
            });
        }
        connect(panel, &TextEntryPanel::confirmPressed, this, [this, noun] {
            const QString name = _box->text().trimmed();
            if (name.isEmpty()) {
                ViewUtil::showInfoBar(this, QStringLiteral("请输入") + noun + QStringLiteral("名称"));
                return;
            }
            if (OverlayHost *host = OverlayHost::of(this))
                host->closeDialog(this, name);
        });
        connect(panel, &TextEntryPanel::cancelPressed, this, [this] {
            if (OverlayHost *host = OverlayHost::of(this))
                host->closeDialog(this, QVariant());
        });
    }

private:
    QLineEdit *_box;
};

QLabel *comboInfoLabel(const QString &text, const QColor &colour)
{
    return ComboDialogs::label(text, 14, colour);
}

QLabel *comboInfoMark(bool yes)
{
    QLabel *mark = comboInfoLabel(yes ? QStringLiteral("\u2714") : QStringLiteral("\u2716"),
                                  yes ? Theme::accent() : Theme::error());
    mark->setObjectName(yes ? QStringLiteral("comboInfoYes") : QStringLiteral("comboInfoNo"));
    return mark;
}

} // namespace

QLabel *ComboDialogs::label(const QString &text, int size, const QColor &colour, bool bold)
{
    auto *label = new QLabel(text);
    QFont font = Theme::font(size);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb)));
    return label;
}

void ComboDialogs::setUpIconGrid(QListView *view)
{
    view->setViewMode(QListView::IconMode);
    view->setFlow(QListView::LeftToRight);
    view->setWrapping(true);
    view->setResizeMode(QListView::Adjust);
    view->setMovement(QListView::Static);
    view->setUniformItemSizes(true);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setFrameShape(QFrame::NoFrame);
    view->setMouseTracking(true);
    view->setFocusPolicy(Qt::NoFocus);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
}

DialogHandle ComboDialogs::openName(QWidget *context, const QString &title, const QString &initial, bool filterName,
                                    std::function<void(const QString &name)> done, const QString &noun)
{
    auto *body = new ComboNameBody(initial, filterName, noun);
    CommonDialogOptions frame;
    frame.title = title;
    frame.maxWidth = 368;
    auto *dialog = new CommonDialog(body, frame);
    dialog->setFocusProxy(body);
    MyDialogOptions options;
    options.onClosed = [done = std::move(done)](const QVariant &result) {
        if (result.isValid() && done)
            done(result.toString());
    };
    const DialogHandle handle = ViewUtil::showMyDialog(context, dialog, std::move(options));
    if (handle)
        body->setFocus(Qt::OtherFocusReason);
    return handle;
}

DialogHandle ComboDialogs::openPlaceholder(QWidget *context, const QString &title)
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("comboPlaceholder"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(30, 30, 30, 30);
    QLabel *note = comboInfoLabel(QStringLiteral("该功能即将上线，敬请期待"), Theme::secondaryText());
    note->setAlignment(Qt::AlignCenter);
    column->addWidget(note);
    CommonDialogOptions frame;
    frame.title = title;
    frame.maxWidth = 360;
    MyDialogOptions options;
    options.barrierDismissible = true;
    return ViewUtil::showMyDialog(context, new CommonDialog(body, frame), std::move(options));
}

void ComboDialogs::openCardMenu(QWidget *context, const Combo &combo, const QPoint &globalPos)
{
    QPointer<QWidget> guard = context;
    const qint64 id = combo.id;
    const QString title = combo.title;
    QList<MenuFlyoutItem> items;
    items << MenuFlyoutItem::entry(QStringLiteral("重命名"), [guard, id, title] {
        if (!guard)
            return;
        openName(guard, QStringLiteral("编辑套系"), title, false, [id](const QString &name) {
            if (auto *controller = Registry::shared().find<ComboController>())
                controller->rename(id, name, [](bool) {});
        });
    });
    items << MenuFlyoutItem::entry(QStringLiteral("分享"), [guard, combo] {
        if (guard)
            ShowcaseCodeDialog::openCombo(guard, combo);
    });
    items << MenuFlyoutItem::entry(QStringLiteral("置顶"), [id] {
        if (auto *controller = Registry::shared().find<ComboController>())
            controller->reorderToTop(id);
    });
    items << MenuFlyoutItem::entry(QStringLiteral("删除"), [guard, id] {
        if (!guard)
            return;
        ConfirmDialogOptions confirm;
        confirm.content = QStringLiteral("删除后将无法找回，请谨慎操作");
        confirm.callback = [id] {
            if (auto *controller = Registry::shared().find<ComboController>())
                controller->remove(id, [](bool) {});
        };
        ViewUtil::showConfirmDialog(guard, QStringLiteral("确定要删除吗？"), std::move(confirm));
    });
    FlyoutOptions options;
    options.at = context->window()->mapFromGlobal(globalPos);
    options.distance = 0;
    MenuFlyout::open(context, items, options);
}

DialogHandle ComboDialogs::openInfo(QWidget *context, const Combo &combo)
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("comboInfoDialog"));
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(30, 20, 30, 30);
    grid->setVerticalSpacing(16);
    int row = 0;
    const auto add = [&](const QString &label, QWidget *value) {
        grid->addWidget(comboInfoLabel(label, Theme::secondaryText()), row, 0);
        grid->addWidget(value, row, 1, Qt::AlignRight);
        ++row;
    };
    const auto text = [](const QString &value) { return comboInfoLabel(value, Theme::text()); };
    add(QStringLiteral("价格"), text(QStringLiteral("￥") + CommonUtil::formatPrice(double(combo.price) / 100.0)));
    add(QStringLiteral("拍摄时长"),
        text(combo.duration ? *combo.duration
                            : QString::number(combo.time.value_or(0)) + QStringLiteral("小时")));
    add(QStringLiteral("拍摄张数"), text(QString::number(combo.draftCount) + QStringLiteral("张")));
    add(QStringLiteral("精修张数"), text(QString::number(combo.finalCount) + QStringLiteral("张")));
    add(QStringLiteral("底片全送"), comboInfoMark(combo.draftFree >= 1));
    if (combo.isOfferClothing >= 1 && combo.clothingNum.value_or(0) > 0)
        add(QStringLiteral("提供服装"), text(QString::number(*combo.clothingNum) + QStringLiteral("套")));
    else
        add(QStringLiteral("提供服装"), comboInfoMark(combo.isOfferClothing >= 1));
    add(QStringLiteral("提供化妆"), comboInfoMark(combo.isOfferMake >= 1));
    add(QStringLiteral("提供相册"), comboInfoMark(combo.isOfferAlbum >= 1));
    grid->setRowStretch(row, 1);
    CommonDialogOptions frame;
    frame.title = QStringLiteral("套系信息");
    frame.maxWidth = 345;
    frame.maxHeight = 460;
    return ViewUtil::showMyDialog(context, new CommonDialog(body, frame));
}

void ComboDialogs::showComboInfo(QWidget *context, qint64 comboId, bool mayView)
{
    if (!mayView) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("抱歉："), MainController::noRightText());
        return;
    }
    const DialogHandle loading = ViewUtil::showLoadingDialog(context);
    ComboService().getInfo(comboId, context, [context, loading](std::optional<Combo> combo, const CallStatus &) {
        ViewUtil::hideLoadingDialog(loading);
        if (!combo) {
            ViewUtil::showGlobalInfoBar(QStringLiteral("套系未找到"));
            return;
        }
        openInfo(context, *combo);
    });
}

} // namespace vantrel
