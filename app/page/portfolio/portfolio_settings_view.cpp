/*
 * Builds a portfolio's settings form from two cards, one for its texts and categories and one for
 * its switches, watermark and layout. The fields read their starting values from the controller
 * while the form is built, which needs a controller to be present. After that each edit goes
 * straight back into the controller, and the handlers look it up again each time because it may be
 * gone. `_syncMark` works in the other direction and brings the watermark block in line with the
 * controller.
 */
#include "page/portfolio/portfolio_page.h"

#include "constants/my_strings.h"
#include "controller/portfolio/portfolio_detail_controller.h"
#include "page/combo/combo_dialogs.h"
#include "page/combo/showcase_form.h"
#include "page/combo/showcase_mark_preview.h"
#include "widget/dropped_chars.h"
#include "widget/toggle_switch.h"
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

PortfolioSettingsView::PortfolioSettingsView(qint64 portfolioId, QWidget *parent)
    : ShowcaseSettingsView({QStringLiteral("portfolio"), QStringLiteral("作品"), Events::portfolioExpandChanged},
                           _editorOf<PortfolioDetailController>(portfolioId), parent)
{
    // Virtual calls made during the base constructor do not reach this class's overrides; calls
    // made from here on do.
    _followEditor();
}

PortfolioSettingsView::~PortfolioSettingsView() = default;

PortfolioDetailController *PortfolioSettingsView::controller() const
{
    return static_cast<PortfolioDetailController *>(editor());
}

QString PortfolioSettingsView::filtered(QString text)
{
    // Works on its own copy of the text. A text without a match comes back unchanged, which is how
    // the edit handlers know that nothing is left to remove.
    return text.remove(MyStrings::namePattern());
}

void PortfolioSettingsView::_build()
{
    // The cards come before the sync calls, since `_syncMark` returns early until `_settingCard`
    // has made the watermark block.
    _form = _formOf(QStringLiteral("portfolioSettingsForm"), 30, {_basicCard(), _settingCard()});
    _form->setStyleSheet(QStringLiteral("#portfolioSettingsForm { background: transparent; }"));
    _syncCats();
    _syncTags();
    _syncMark();
    // Raised last, so that no sibling created while building the form is stacked over the tab.
    _tab->raise();
}

QWidget *PortfolioSettingsView::_basicCard()
{
    PortfolioDetailController *c = controller();
    auto *card = new SettingsCard(QStringLiteral("基本信息"));

    auto *name = new QLineEdit(c->title);
    name->setObjectName(QStringLiteral("portfolioNameBox"));
    DroppedChars::apply(name);
    name->setPlaceholderText(QStringLiteral("输入作品名称"));
    name->setMaxLength(20);
    name->setFixedSize(300, 32);
    name->setStyleSheet(settingsBoxStyle());
    // A name made only of blanks counts as empty, as the test trims first.
    card->row(QStringLiteral("作品名称"),
              checkedBox(name, QStringLiteral("输入作品名称"), [name] { return name->text().trimmed().isEmpty(); },
                         [this, name](const std::function<void()> &check) {
                             connect(name, &QLineEdit::textChanged, this, [this, name, check](const QString &text) {
                                 const QString kept = filtered(text);
                                 if (kept != text) {
                                     // Setting the text emits textChanged again before this call
                                     // returns. That inner run finds nothing to remove, stores the
                                     // name and checks it, so the outer run has to stop here or it
                                     // would do the same work twice.
                                     name->setText(kept);
                                     return;
                                 }
                                 if (PortfolioDetailController *c = controller()) {
                                     // Only the stored name is trimmed. The box keeps its blanks,
                                     // so a space typed between two words is not swallowed: "Sea "
                                     // is stored as "Sea" until the next letter arrives.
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
                                 // A plain text edit has no length limit of its own, so the limit
                                 // is kept here. Removal comes before the cut: of 310 characters
                                 // with 12 removed, 298 remain and nothing is cut off.
                                 QString kept = filtered(text).left(300);
                                 if (kept != text) {
                                     desc->setPlainText(kept);
                                     // Replacing the whole text puts the cursor at the start;
                                     // without this the next typed letter would land in front of
                                     // the text.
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

    card->row(QStringLiteral("作品分类"), _makeCatButton());

    auto *tagBox = new QWidget;
    auto *tags = new FlowLayout(15, 15, tagBox);
    tags->setContentsMargins(0, 0, 0, 0);
    tagBox->setMinimumWidth(300);
    _setTagRow(card->row(QStringLiteral("二级分类"), tagBox), tags);
    return card;
}

QWidget *PortfolioSettingsView::_settingCard()
{
    PortfolioDetailController *c = controller();
    auto *card = new SettingsCard(QStringLiteral("设置"));
    card->row(QStringLiteral("对外公开"), onOffSwitch(c->publicCheck, [this](bool on) {
                  if (PortfolioDetailController *c = controller()) {
                      c->publicCheck = on;
                      c->markEdited();
                  }
              }));
    card->row(QStringLiteral("照片水印"), onOffSwitch(c->watermarkCheck, [this](bool on) {
                  // Unlike the other switches, this one goes through a setter of the controller
                  // instead of writing the field and calling markEdited. `_syncMark` reads the
                  // same value to show or hide the watermark block.
                  if (PortfolioDetailController *c = controller())
                      c->setWatermarkCheck(on);
              }));

    // The preview is given a function instead of values, so each call reads the file, type and
    // opacity as they are at that moment. With no controller it gets an empty mark, and a
    // portfolio without a watermark of its own falls back to the default one.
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
    // The block reports a choice through these two callbacks, which store it in the controller;
    // the type and opacity given above are only its starting values.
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
    _markBlock = _makeMarkBlock(setup);
    card->full(_markBlock);

    QWidget *down = onOffSwitch(c->downEnable, [this](bool on) {
        if (PortfolioDetailController *c = controller()) {
            c->downEnable = on;
            c->markEdited();
        }
        // The note is created after the switch, hence the check. It follows the switch even when
        // there is no controller to store the value.
        if (_downNote)
            _downNote->setVisible(on);
    });
    auto *downColumn = new QWidget;
    auto *downLayout = new QVBoxLayout(downColumn);
    downLayout->setContentsMargins(0, 0, 0, 0);
    downLayout->addWidget(down);
    _downNote = Theme::label(QStringLiteral("开启后，所有人都可以通过小程序，长按保存你的作品照片"), 12,
                                  Theme::disabledText());
    _downNote->setVisible(c->downEnable);
    downLayout->addWidget(_downNote);
    card->row(QStringLiteral("开启长按保存"), downColumn);

    auto *layoutBox = new QComboBox;
    layoutBox->setObjectName(QStringLiteral("portfolioDisplayMode"));
    layoutBox->addItem(QStringLiteral("单列"), 1);
    layoutBox->addItem(QStringLiteral("双列"), 2);
    // Mode 2 selects the second entry and any other value the first. The stored mode stays as it
    // is until the user picks an entry.
    layoutBox->setCurrentIndex(c->displayMode == 2 ? 1 : 0);
    layoutBox->setFixedWidth(140);
    // `activated` is emitted only for a choice made by the user, so filling the box and setting
    // its index do not mark the portfolio as edited.
    connect(layoutBox, &QComboBox::activated, this, [this, layoutBox](int) {
        if (PortfolioDetailController *c = controller()) {
            // The mode is the entry's data and not its index: choosing the second entry, index 1,
            // stores 2.
            c->displayMode = layoutBox->currentData().toLongLong();
            c->markEdited();
        }
    });
    card->row(QStringLiteral("默认布局"), layoutBox);
    return card;
}

void PortfolioSettingsView::_syncMark()
{
    PortfolioDetailController *c = controller();
    if (!c || !_markBlock)
        return;
    // Hidden, not removed, so the block keeps its widgets when the watermark is switched off and
    // on again.
    _markBlock->setVisible(c->watermarkCheck);
    if (_markPreview)
        _markPreview->update();
}

void PortfolioSettingsView::useWatermarkFile(const QString &file)
{
    PortfolioDetailController *c = controller();
    if (!c)
        return;
    // A file that does not fit never reaches the controller.
    if (_markFileFits(file))
        c->uploadWatermark(file);
}

} // namespace vantrel
