#include "page/portfolio/portfolio_page.h"

#include "constants/my_strings.h"
#include "controller/portfolio/portfolio_detail_controller.h"
#include "page/combo/combo_dialogs.h"
#include "page/combo/showcase_form.h"
#include "page/combo/showcase_mark_preview.h"
#include "page/dialog/toggle_switch.h"
#include "platform/file_dialogs.h"
#include "platform/platform_services.h"
#include "platform/registry.h"
#include "widget/flow_layout.h"
#include "widget/flyout/flyout.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantrel {

namespace {

QLabel *portSettingsLabel(const QString &text, int size, const QColor &colour, bool bold = false)
{
    return ComboDialogs::label(text, size, colour, bold);
}

// A switch with "已开启"/"已关闭" beside it.
QWidget *portSwitch(bool on, std::function<void(bool on)> changed)
{
    auto *toggle = new ToggleSwitch;
    toggle->setOn(on);
    QLabel *text = portSettingsLabel(on ? QStringLiteral("已开启") : QStringLiteral("已关闭"), 14, Theme::secondaryText());
    QObject::connect(toggle, &ToggleSwitch::requested, toggle, [toggle, text, changed](bool next) {
        toggle->setOn(next);
        text->setText(next ? QStringLiteral("已开启") : QStringLiteral("已关闭"));
        changed(next);
    });
    return hbox({toggle, text});
}

} // namespace

PortfolioSettingsView::PortfolioSettingsView(qint64 portfolioId, QWidget *parent)
    : QWidget(parent), _portfolioId(portfolioId)
{
    setObjectName(QStringLiteral("portfolioSettingsView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    column->addWidget(scroll);
    _scrollHost = scroll;
    _tab = new QPushButton(this);
    _tab->setObjectName(QStringLiteral("portfolioExpandTab"));
    _tab->setFixedSize(15, 40);
    _tab->setCursor(Qt::PointingHandCursor);
    _tab->setStyleSheet(QStringLiteral("QPushButton { background: #2a2a2e; color: rgba(255,255,255,128); border: none;"
                                       " border-top-right-radius: 4px; border-bottom-right-radius: 4px; font-size: 10px; }"
                                       " QPushButton:hover { color: white; background: #34343a; }"));
    connect(_tab, &QPushButton::clicked, this, [] { bus().emitEvent(Events::portfolioExpandChanged); });
    setExpanded(false);
    if (PortfolioDetailController *c = controller()) {
        connect(c, &PortfolioDetailController::formReloaded, this, &PortfolioSettingsView::_build);
        connect(c, &PortfolioDetailController::changed, this, [this] {
            _syncCats();
            _syncTags();
            _syncMark();
        });
        if (!c->isLoading())
            _build();
    }
}

PortfolioSettingsView::~PortfolioSettingsView() = default;

PortfolioDetailController *PortfolioSettingsView::controller() const
{
    return Registry::shared().find<PortfolioDetailController>(Registry::tagFor(QString::number(_portfolioId)));
}

QString PortfolioSettingsView::filtered(QString text)
{
    return text.remove(MyStrings::namePattern());
}

void PortfolioSettingsView::setExpanded(bool expanded)
{
    _expanded = expanded;
    _tab->setText(expanded ? QStringLiteral("\u276F") : QStringLiteral("\u276E"));
    _tab->move(0, std::max(0, (height() - _tab->height()) / 2));
    _tab->raise();
}

void PortfolioSettingsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _tab->move(0, std::max(0, (height() - _tab->height()) / 2));
    _tab->raise();
}

void PortfolioSettingsView::_build()
{
    auto *scroll = static_cast<QScrollArea *>(_scrollHost);
    _form = new QWidget;
    _form->setObjectName(QStringLiteral("portfolioSettingsForm"));
    _form->setStyleSheet(QStringLiteral("#portfolioSettingsForm { background: transparent; }"));
    auto *column = new QVBoxLayout(_form);
    column->setContentsMargins(30, 20, 30, 30);
    column->setSpacing(16);
    column->addWidget(_basicCard());
    column->addWidget(_settingCard());
    column->addStretch(1);
    scroll->setWidget(_form);
    _syncCats();
    _syncTags();
    _syncMark();
    _tab->raise();
}

QWidget *PortfolioSettingsView::_basicCard()
{
    PortfolioDetailController *c = controller();
    auto *card = new SettingsCard(QStringLiteral("基本信息"));

    auto *name = new QLineEdit(c->title);
    name->setObjectName(QStringLiteral("portfolioNameBox"));
    name->setPlaceholderText(QStringLiteral("输入作品名称"));
    name->setMaxLength(20);
    name->setFixedSize(300, 32);
    name->setStyleSheet(settingsBoxStyle());
    card->row(QStringLiteral("作品名称"),
              checkedBox(name, QStringLiteral("输入作品名称"), [name] { return name->text().trimmed().isEmpty(); },
                         [this, name](const std::function<void()> &check) {
                             connect(name, &QLineEdit::textChanged, this, [this, name, check](const QString &text) {
                                 const QString kept = filtered(text);
                                 if (kept != text) {
                                     name->setText(kept);
                                     return;
                                 }
                                 if (PortfolioDetailController *c = controller()) {
                                     c->title = kept.trimmed();
                                     c->markEdited();
                                 }
                                 check();
                             });
                         }));

    auto *desc = new QPlainTextEdit(c->desc);
    desc->setObjectName(QStringLiteral("portfolioDescBox"));
    desc->setPlaceholderText(QStringLiteral("输入作品简介"));
    desc->setFixedSize(300, 5 * 20 + 12);
    desc->setStyleSheet(settingsBoxStyle());
    card->row(QStringLiteral("作品简介"),
              checkedBox(desc, QStringLiteral("输入作品简介"), [desc] { return desc->toPlainText().trimmed().isEmpty(); },
                         [this, desc](const std::function<void()> &check) {
                             connect(desc, &QPlainTextEdit::textChanged, this, [this, desc, check] {
                                 const QString text = desc->toPlainText();
                                 QString kept = filtered(text).left(300);
                                 if (kept != text) {
                                     desc->setPlainText(kept);
                                     desc->moveCursor(QTextCursor::End);
                                     return;
                                 }
                                 if (PortfolioDetailController *c = controller()) {
                                     c->desc = kept.trimmed();
                                     c->markEdited();
                                 }
                                 check();
                             });
                         }));

    _catButton = new QPushButton;
    _catButton->setObjectName(QStringLiteral("portfolioCatButton"));
    _catButton->setFixedSize(300, 32);
    _catButton->setCursor(Qt::PointingHandCursor);
    connect(_catButton, &QPushButton::clicked, this, [this] { openCategoryMenu(); });
    card->row(QStringLiteral("作品分类"), _catButton);

    _tagBox = new QWidget;
    auto *tags = new FlowLayout(15, 15, _tagBox);
    tags->setContentsMargins(0, 0, 0, 0);
    _tagBox->setMinimumWidth(300);
    _tagRow = card->row(QStringLiteral("二级分类"), _tagBox);
    return card;
}

QWidget *PortfolioSettingsView::openCategoryMenu()
{
    PortfolioDetailController *c = controller();
    if (!c || !_catButton)
        return nullptr;
    auto *menu = new QFrame;
    menu->setObjectName(QStringLiteral("portfolioCatMenu"));
    menu->setMinimumWidth(245);
    menu->setStyleSheet(QStringLiteral("#portfolioCatMenu { background: #2a2a2e; border-radius: 6px; }"));
    auto *list = new QVBoxLayout(menu);
    list->setContentsMargins(12, 10, 12, 10);
    if (c->catList().isEmpty())
        list->addWidget(portSettingsLabel(QStringLiteral("你尚未创建任何分类~"), 13, Theme::secondaryText()));
    for (const PortfolioCategory &cat : c->catList()) {
        auto *box = new QCheckBox(cat.title);
        box->setFont(Theme::font(14));
        box->setChecked(c->catIds().contains(cat.id));
        const qint64 id = cat.id;
        // The menu stays open: several categories are toggled in a row.
        connect(box, &QCheckBox::clicked, menu, [this, id] {
            if (PortfolioDetailController *c = controller())
                c->changeCategory(id);
        });
        list->addWidget(box);
    }
    FlyoutOptions options;
    options.placement = FlyoutPlacement::bottomCenter;
    Flyout::show(_catButton, menu, options);
    return menu;
}

QWidget *PortfolioSettingsView::_settingCard()
{
    PortfolioDetailController *c = controller();
    auto *card = new SettingsCard(QStringLiteral("设置"));
    card->row(QStringLiteral("对外公开"), portSwitch(c->publicCheck, [this](bool on) {
                  if (PortfolioDetailController *c = controller()) {
                      c->publicCheck = on;
                      c->markEdited();
                  }
              }));
    card->row(QStringLiteral("照片水印"), portSwitch(c->watermarkCheck, [this](bool on) {
                  if (PortfolioDetailController *c = controller())
                      c->setWatermarkCheck(on);
              }));

    auto *preview = new ShowcaseMarkPreview([this] {
        PortfolioDetailController *c = controller();
        if (!c)
            return ShowcaseMarkPreview::Mark{};
        return ShowcaseMarkPreview::Mark{c->watermarkFile,
                                         c->portfolio().watermark.value_or(MyStrings::defaultWatermark()),
                                         c->watermarkType, c->watermarkOpacity};
    });
    preview->setObjectName(QStringLiteral("portfolioWatermarkPreview"));
    _markPreview = preview;
    MarkBlockSetup setup;
    setup.preview = preview;
    setup.type = c->watermarkType;
    setup.opacity = c->watermarkOpacity;
    setup.setType = [this](qint64 type) {
        if (PortfolioDetailController *c = controller()) {
            c->watermarkType = type;
            c->markEdited();
        }
    };
    setup.setOpacity = [this](qint64 opacity) {
        if (PortfolioDetailController *c = controller()) {
            c->watermarkOpacity = opacity;
            c->markEdited();
        }
    };
    setup.custom = [this] {
        FileDialogs *dialogs = PlatformServices::shared() ? PlatformServices::shared()->fileDialogs() : nullptr;
        if (!dialogs)
            return;
        OpenFilesOptions options;
        options.filters = {{QStringLiteral("images"), {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")}}};
        options.multiple = false;
        dialogs->openFiles(options, this, [this](const QStringList &paths) {
            if (!paths.isEmpty())
                useWatermarkFile(paths.first());
        });
    };
    _markBlock = markBlock(setup);
    card->full(_markBlock);

    QWidget *down = portSwitch(c->downEnable, [this](bool on) {
        if (PortfolioDetailController *c = controller()) {
            c->downEnable = on;
            c->markEdited();
        }
        if (_downNote)
            _downNote->setVisible(on);
    });
    auto *downColumn = new QWidget;
    auto *downLayout = new QVBoxLayout(downColumn);
    downLayout->setContentsMargins(0, 0, 0, 0);
    downLayout->addWidget(down);
    _downNote = portSettingsLabel(QStringLiteral("开启后，所有人都可以通过小程序，长按保存你的作品照片"), 12,
                                  Theme::disabledText());
    _downNote->setVisible(c->downEnable);
    downLayout->addWidget(_downNote);
    card->row(QStringLiteral("开启长按保存"), downColumn);

    auto *layoutBox = new QComboBox;
    layoutBox->setObjectName(QStringLiteral("portfolioDisplayMode"));
    layoutBox->addItem(QStringLiteral("单列"), 1);
    layoutBox->addItem(QStringLiteral("双列"), 2);
    layoutBox->setCurrentIndex(c->displayMode == 2 ? 1 : 0);
    layoutBox->setFixedWidth(140);
    connect(layoutBox, &QComboBox::activated, this, [this, layoutBox](int) {
        if (PortfolioDetailController *c = controller()) {
            c->displayMode = layoutBox->currentData().toLongLong();
            c->markEdited();
        }
    });
    card->row(QStringLiteral("默认布局"), layoutBox);
    return card;
}

void PortfolioSettingsView::_syncCats()
{
    PortfolioDetailController *c = controller();
    if (!c || !_catButton)
        return;
    QStringList chosen;
    for (const PortfolioCategory &cat : c->catList())
        if (c->catIds().contains(cat.id))
            chosen << cat.title;
    _catButton->setText(chosen.isEmpty() ? QStringLiteral("选择作品分类") : chosen.join(QStringLiteral("  ·  ")));
    _catButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid #3a3a3e;"
                                             " border-radius: 4px; text-align: left; padding: 0 10px; }")
                                  .arg(Theme::surfaceRaised().name(), chosen.isEmpty() ? QStringLiteral("#888888")
                                                                                       : QStringLiteral("white")));
}

void PortfolioSettingsView::_syncTags()
{
    PortfolioDetailController *c = controller();
    if (!c || !_tagBox)
        return;
    QLayout *flow = _tagBox->layout();
    while (QLayoutItem *item = flow->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    for (const PortfolioTag &tag : c->tagList()) {
        auto *box = new QCheckBox(tag.title);
        box->setFont(Theme::font(14));
        box->setChecked(c->tagIds().contains(tag.id));
        const qint64 id = tag.id;
        connect(box, &QCheckBox::clicked, this, [this, id] {
            if (PortfolioDetailController *c = controller())
                c->changeTag(id);
        });
        flow->addWidget(box);
    }
    const bool shown = !c->tagList().isEmpty();
    _tagRow->setVisible(shown);
    if (auto *label = qobject_cast<QWidget *>(_tagRow->property("rowLabel").value<QObject *>()))
        label->setVisible(shown);
}

void PortfolioSettingsView::_syncMark()
{
    PortfolioDetailController *c = controller();
    if (!c || !_markBlock)
        return;
    _markBlock->setVisible(c->watermarkCheck);
    if (_markPreview)
        _markPreview->update();
}

void PortfolioSettingsView::useWatermarkFile(const QString &file)
{
    PortfolioDetailController *c = controller();
    if (!c)
        return;
    if (QFileInfo(file).size() / 1000 >= 200) {
        ViewUtil::showInfoBar(this, {}, QStringLiteral("水印大小不能超过200K"), InfoBarSeverity::error);
        return;
    }
    c->uploadWatermark(file);
}

} // namespace vantrel
