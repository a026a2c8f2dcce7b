/*
 * Shows a group's mini program codes and saves them as picture cards. The openers decode the code
 * they are given and put up either the group's own code, from which the per-member dialog can be
 * reached, or the assist naming card. The per-member dialog leases a controller and follows its
 * changed signal: _sync() shows the stage reached, and saving is possible only once the controller
 * reports completion. Cards are rendered on the calling thread and written to disk in a worker.
 * The naming card is a widget whose painting is also what gets exported.
 */
#include "page/project_group/group_qr_dialogs.h"

#include "constants/my_strings.h"
#include "controller/project_group/group_qrcode_controller.h"
#include "controller/project_group/project_group_detail_controller.h"
#include "page/project/project_cover_cache.h"
#include "page/project/qr_dialog.h"
#include "platform/background_work.h"
#include "platform/file_dialogs.h"
#include "platform/overlay_host.h"
#include "platform/platform_services.h"
#include "utils/file_util.h"
#include "widget/code_card_export.h"
#include "widget/common_dialog.h"
#include "widget/message_dialog.h"
#include "widget/plain_scroll_area.h"
#include "widget/progress_ring.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"
#include "widget/view_util.h"
#include "utils/file/file_names.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace vantrel {

namespace {

// Gathers what a member's card shows, for the screen and for the export alike. Without a code or a
// cover the matching image stays null.
QrCard::Content groupQrMemberContent(const Project &member, const std::optional<QByteArray> &code, qreal ratio)
{
    QrCard::Content content;
    content.title = member.title;
    content.password = member.password.value_or(QString());
    content.nickname = QrCard::studioNickname();
    if (code)
        content.code = QImage::fromData(*code, "PNG");
    if (!member.cover.isEmpty()) {
        // The cover is asked for in device pixels, rounded up so it is not enlarged when drawn: at
        // a ratio of 1.25, 58 becomes 72.5 and so 73.
        const QSize pixels(int(std::ceil(58 * ratio)), int(std::ceil(58 * ratio)));
        content.cover = ProjectCoverCache::shared().picture(member.cover, pixels, pixels.width()).toImage();
    }
    return content;
}

// One member's card, scaled down to its cell.
class GroupQrMemberCard : public QWidget
{
public:
    GroupQrMemberCard(const GroupQrcodeController::Entry &entry, QSize cell, QWidget *parent)
        : QWidget(parent), _entry(entry)
    {
        setObjectName(QStringLiteral("groupQrMemberCard"));
        setFixedSize(cell);
        // Without a code the tooltip gives the failure in place of the title.
        setToolTip(entry.code ? entry.project.title : QStringLiteral("二维码生成失败"));
        // The cache is shared and announces covers by URL, so a card repaints for its own cover
        // and ignores the others.
        connect(&ProjectCoverCache::shared(), &ProjectCoverCache::ready, this, [this](const QString &url) {
            if (url == _entry.project.cover)
                update();
        });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Built anew on each paint, so a cover that has arrived since the last one is picked up.
        const QrCard::Content content = groupQrMemberContent(_entry.project, _entry.code, devicePixelRatioF());
        const QSize card = QrCard::size(QrCard::plain, content);
        // The smaller ratio keeps the whole card inside the cell, and the rest is split evenly. A
        // card of 400 by 400 in a cell of 200 by 300 is drawn at 0.5, with 50 pixels free above
        // and below.
        const qreal scale = std::min(qreal(width()) / card.width(), qreal(height()) / card.height());
        QPainter painter(this);
        painter.translate((width() - card.width() * scale) / 2, (height() - card.height() * scale) / 2);
        painter.scale(scale, scale);
        QrCard::paint(painter, QrCard::plain, content);
    }

private:
    // A copy, so the card does not depend on the controller's list staying as it was.
    GroupQrcodeController::Entry _entry;
};

// Written in a worker: the number of cards that could not be written.
int groupQrWrite(const QList<QPair<QString, QImage>> &cards)
{
    // A card that fails is counted and the remaining ones are still written.
    int failed = 0;
    for (const auto &[path, image] : cards)
        failed += CodeCardExport::writePng(image, path) ? 0 : 1;
    return failed;
}

QPushButton *groupQrClose(QWidget *parent)
{
    auto *close = new QPushButton(QStringLiteral("\u2715"), parent);
    close->setObjectName(QStringLiteral("groupQrClose"));
    close->setFlat(true);
    close->setFixedSize(28, 28);
    close->setCursor(Qt::PointingHandCursor);
    return close;
}

} // namespace

// ---- openers ---------------------------------------------------------------

std::optional<QByteArray> GroupQrDialogs::codeOf(const QVariantMap &codeMap)
{
    // Both openers call this first; without a result they show a message and return an empty
    // handle, so no dialog opens.
    return CodeCardExport::decodeMiniCode(codeMap.value(QStringLiteral("mini")).toString());
}

// The page is read during the call only: the group is copied, and the later request for member
// cards works from that copy.
DialogHandle GroupQrDialogs::openGroupCode(QWidget *context, const ProjectGroupDetailController &page,
                                           const QVariantMap &codeMap)
{
    const std::optional<QByteArray> code = codeOf(codeMap);
    if (!code) {
        ViewUtil::showInfoBar(context, QStringLiteral("小程序码加载失败"));
        return {};
    }
    const ProjectGroup group = page.projectGroup();
    QrDialog::GroupOptions options;
    // The cover tiles form a square, so 3 columns ask for 9 covers.
    options.tileColumns = QrCard::tileColumnsFor(group.projectCount);
    // The first members of the page's list, in its order; a member without
    // a cover, or one the list does not hold, leaves its tile blank.
    for (int i = 0; i < options.tileColumns * options.tileColumns; ++i)
        options.tileUrls << page.projects().value(i).cover;
    // The request for member cards can come after the context widget has been destroyed; it is
    // then ignored.
    QPointer<QWidget> guard(context);
    options.needMultiple = [guard, group] {
        if (guard)
            GroupQrcodeMultipleDialog::open(guard, group);
    };
    return QrDialog::openGroup(context, *code, group, std::move(options));
}

// The frame has no title bar and a transparent background, so the card seems to float. A click
// outside it closes the dialog.
DialogHandle GroupQrDialogs::openAssistName(QWidget *context, const ProjectGroup &group, const QVariantMap &codeMap)
{
    const std::optional<QByteArray> code = codeOf(codeMap);
    if (!code) {
        ViewUtil::showInfoBar(context, QStringLiteral("小程序码加载失败"));
        return {};
    }
    CommonDialogOptions frame;
    frame.showTitleBar = false;
    frame.showCloseButton = true;
    frame.backgroundColor = Qt::transparent;
    frame.maxWidth = 311;
    frame.maxHeight = 540;
    auto *dialog = new CommonDialog(new GroupAssistNameQrcodeDialog(group, *code), frame);
    dialog->setObjectName(QStringLiteral("groupAssistNameDialog"));
    MyDialogOptions route;
    route.barrierDismissible = true;
    return ViewUtil::showMyDialog(context, dialog, std::move(route));
}

// ---- one card per member ---------------------------------------------------

GroupQrcodeMultipleDialog::GroupQrcodeMultipleDialog(const ProjectGroup &group, QWidget *parent)
    : QWidget(parent), _group(group)
{
    setObjectName(QStringLiteral("groupQrcodeMultipleDialog"));
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#groupQrcodeMultipleDialog { %1 }").arg(Theme::fillStyle(Theme::paneBackground())));
    // The tag is made from the group's id, which keeps the controllers of different groups apart.
    _lease = Registry::shared().leaseTagged<GroupQrcodeController>(Registry::tagFor(QString::number(group.id)), group.id);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kGap, 14, kGap, kGap);
    column->setSpacing(12);
    auto *head = new QHBoxLayout;
    auto *title = new QLabel(group.title, this);
    title->setFont(Theme::font(16));
    head->addWidget(title, 1);
    _save = MessageDialog::makeButton(QStringLiteral("批量保存到本地"), true, 34);
    _save->setObjectName(QStringLiteral("groupQrSaveAll"));
    _save->setFixedWidth(140);
    connect(_save, &QPushButton::clicked, this, &GroupQrcodeMultipleDialog::saveAll);
    head->addWidget(_save);
    QPushButton *close = groupQrClose(this);
    // The dialog has no handle to itself, so it closes through the overlay host it sits in, and
    // without a result.
    connect(close, &QPushButton::clicked, this, [this] {
        if (OverlayHost *host = OverlayHost::of(this))
            host->closeDialog(this, QVariant());
    });
    head->addWidget(close);
    column->addLayout(head);

    // _sync() picks these pages by number, so their order is fixed: 0 busy, 1 no members, 2
    // progress, 3 cards, 4 failed.
    _stack = new QStackedWidget(this);
    auto *ring = new QWidget;
    (new QVBoxLayout(ring))->addWidget(new ProgressRing(36), 0, Qt::AlignCenter);
    _stack->addWidget(ring);
    auto *none = new QLabel(QStringLiteral("没有任何子项目~"));
    none->setObjectName(QStringLiteral("groupQrNone"));
    none->setAlignment(Qt::AlignCenter);
    none->setStyleSheet(Theme::textStyle(Theme::whiteAt(110 / 255.0)));
    _stack->addWidget(none);
    auto *fetching = new QWidget;
    auto *fetchColumn = new QVBoxLayout(fetching);
    fetchColumn->addStretch(1);
    _progress = new QProgressBar;
    _progress->setObjectName(QStringLiteral("groupQrProgress"));
    _progress->setFixedWidth(200);
    _progress->setTextVisible(false);
    _progress->setRange(0, 100);
    fetchColumn->addWidget(_progress, 0, Qt::AlignHCenter);
    _progressText = new QLabel;
    _progressText->setObjectName(QStringLiteral("groupQrProgressText"));
    _progressText->setAlignment(Qt::AlignCenter);
    fetchColumn->addWidget(_progressText);
    fetchColumn->addStretch(1);
    _stack->addWidget(fetching);
    _scroll = plainScrollArea();
    _scroll->setObjectName(QStringLiteral("groupQrCards"));
    _stack->addWidget(_scroll);
    // The reload button starts the controller's loading again; the view then follows through the
    // changed signal.
    _failed = new ReadFailedView([this] {
        if (GroupQrcodeController *c = controller())
            c->loadQrCode();
    });
    _failed->setObjectName(QStringLiteral("groupQrFailed"));
    _failed->setText(QStringLiteral("子项目加载失败"));
    _stack->addWidget(_failed);
    column->addWidget(_stack, 1);

    // Connected before the first _sync(), which covers the state the controller is already in;
    // later states come through the signal.
    if (GroupQrcodeController *c = controller())
        connect(c, &GroupQrcodeController::changed, this, &GroupQrcodeMultipleDialog::_sync);
    _sync();
}

GroupQrcodeMultipleDialog::~GroupQrcodeMultipleDialog() = default;

GroupQrcodeController *GroupQrcodeMultipleDialog::controller() const
{
    return _lease.get();
}

DialogHandle GroupQrcodeMultipleDialog::open(QWidget *context, const ProjectGroup &group)
{
    auto *body = new GroupQrcodeMultipleDialog(group);
    // _sync() computes its cells from this same width of 1000, so the two must be changed
    // together.
    body->setFixedSize(1000, 670);
    CommonDialogOptions frame;
    frame.showTitleBar = false;
    frame.border = true;
    frame.backgroundColor = QColor(0x18, 0x18, 0x1A);
    frame.maxWidth = 1000;
    frame.maxHeight = 720;
    auto *dialog = new CommonDialog(body, frame);
    dialog->setObjectName(QStringLiteral("groupQrcodeMultipleFrame"));
    return ViewUtil::showMyDialog(context, dialog);
}

// The number is the page's place in _stack, as added in the constructor.
int GroupQrcodeMultipleDialog::shownPage() const
{
    return _stack->currentIndex();
}

// Counts by object name, so it depends on the name GroupQrMemberCard sets for itself. Before the
// first grid is built the answer is 0.
int GroupQrcodeMultipleDialog::cardCount() const
{
    return _scroll->widget() ? int(_scroll->widget()->findChildren<QWidget *>(QStringLiteral("groupQrMemberCard")).size()) : 0;
}

// Tests the stages in order: reading, failed, no members, codes still coming, done. The save
// button is set before the first return, so it is right in each stage.
void GroupQrcodeMultipleDialog::_sync()
{
    const GroupQrcodeController *c = controller();
    if (!c)
        return;
    _save->setEnabled(c->isComplete());
    if (c->isLoading())
        return _stack->setCurrentIndex(0);
    if (c->readFailed()) {
        _failed->setStatus(c->readStatus());
        return _stack->setCurrentIndex(4);
    }
    const qsizetype total = c->projectList().size();
    // Beyond its meaning for the user, this return keeps the division for the progress below from
    // meeting a total of 0.
    if (total == 0)
        return _stack->setCurrentIndex(1);
    // The list of codes is measured against the list of members, and an entry counts as done even
    // if its code failed, because it then holds no code but is still there.
    const qsizetype done = c->codeList().size();
    if (done < total) {
        // Whole percent, rounded down: 7 of 20 gives 35.
        _progress->setValue(int(done * 100 / total));
        _progressText->setText(QStringLiteral("正在生成独立二维码（%1/%2）").arg(done).arg(total));
        return _stack->setCurrentIndex(2);
    }
    _stack->setCurrentIndex(3);
    // A further signal with the same number of cards keeps the grid as it stands, along with its
    // scroll position.
    if (_shownCards == int(done))
        return;
    _shownCards = int(done);
    auto *grid = new QWidget;
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kGap);
    // The cells share what is left of the dialog's width after the margins and gaps. If kGap were
    // 20 and kColumns 4, the width would be 944 and a cell (944 - 60) / 4 = 221.
    const int width = 1000 - 2 * kGap - 16;
    const int cellWidth = (width - kGap * (kColumns - 1)) / kColumns;
    const QSize cell(cellWidth, int(cellWidth / kCellRatio));
    for (int i = 0; i < c->codeList().size(); ++i)
        layout->addWidget(new GroupQrMemberCard(c->codeList().at(i), cell, grid), i / kColumns, i % kColumns);
    // This row lies past the last card and takes the spare height. With 10 cards in 4 columns,
    // rows 0 to 2 are used and row 3 stretches.
    layout->setRowStretch(int(c->codeList().size()) / kColumns + 1, 1);
    // The column after the last one takes the spare width, so the cards stay together at the left.
    layout->setColumnStretch(kColumns, 1);
    _scroll->setWidget(grid);
}

// Renders the card at its own size for export, not the scaled one in the grid. `index` counts in
// the controller's list of codes, and one outside it gives a null image.
QImage GroupQrcodeMultipleDialog::cardImage(int index) const
{
    const GroupQrcodeController *c = controller();
    if (!c || index < 0 || index >= c->codeList().size())
        return {};
    const qreal ratio = CodeCardExport::exportRatio(this);
    const GroupQrcodeController::Entry &entry = c->codeList().at(index);
    return QrCard::render(QrCard::plain, groupQrMemberContent(entry.project, entry.code, ratio), ratio);
}

void GroupQrcodeMultipleDialog::saveAll()
{
    FileDialogs *dialogs = platform::fileDialogs();
    // Tested here as well as on the button, since this method is public and can be called before
    // the codes are complete.
    if (!dialogs || !controller() || !controller()->isComplete())
        return;
    QPointer<GroupQrcodeMultipleDialog> self(this);
    dialogs->openFolder(QStringLiteral("选择文件夹"), {}, this, [self](const QString &folder) {
        // The dialog may have been closed while the folder was being chosen, and an empty folder
        // means that none was.
        if (self && !folder.isEmpty())
            self->saveAllTo(folder);
    });
}

// Renders the cards here, where widgets and the cover cache may be used, and leaves the slow
// writing to a worker. The outcome is reported once, for codes and files together.
void GroupQrcodeMultipleDialog::saveAllTo(const QString &folder)
{
    const GroupQrcodeController *c = controller();
    if (!c)
        return;
    const DialogHandle loading = ViewUtil::showLoading(QStringLiteral("正在保存"));
    // The names given out so far are passed to fileNameFor(), so that members with the same title
    // can be kept apart within this run.
    QStringList used;
    QList<QPair<QString, QImage>> cards;
    int failedCodes = 0;
    for (int i = 0; i < c->codeList().size(); ++i) {
        const GroupQrcodeController::Entry &entry = c->codeList().at(i);
        // A member whose code could not be had gets no file: a card
        // without its code would send nobody anywhere.
        if (!entry.code) {
            ++failedCodes;
            continue;
        }
        const QString name = GroupQrcodeController::fileNameFor(entry.project, used);
        used << name;
        // cardImage() looks up the same list by the same index, so picture and file name belong to
        // one member.
        cards.append({folder + QLatin1Char('/') + name, cardImage(i)});
    }
    // The worker gets its own copy of the list and uses nothing of the dialog.
    const auto written = BackgroundWork::runFiles([cards] { return groupQrWrite(cards); });
    BackgroundWork::whenReady(this, written, [loading, failedCodes](int failedWrites) {
        ViewUtil::hideLoading(loading);
        // Both kinds of failure have to be 0 for a success. With 2 codes missing and 1 file
        // unwritten, the warning names both, joined by a comma; a kind without failures is left
        // out.
        if (failedCodes + failedWrites == 0) {
            ViewUtil::showGlobalInfoBar(QStringLiteral("已保存"), {}, InfoBarSeverity::success);
            return;
        }
        QStringList why;
        if (failedCodes > 0)
            why << QStringLiteral("%1个子项目的二维码生成失败").arg(failedCodes);
        if (failedWrites > 0)
            why << QStringLiteral("%1张写入失败").arg(failedWrites);
        ViewUtil::showGlobalInfoBar(QStringLiteral("部分未保存"), why.join(QStringLiteral("，")), InfoBarSeverity::warning);
    });
}

// ---- assist naming ---------------------------------------------------------

namespace {

// The card for sharing the naming task. It is painted by hand at a fixed size, and the dialog
// exports it by capturing this widget, so a change to the painting also changes the saved and
// copied picture.
class GroupAssistCard : public QWidget
{
public:
    GroupAssistCard(QString title, QImage code, QWidget *parent)
        : QWidget(parent), _title(std::move(title)), _code(std::move(code)), _nickname(QrCard::studioNickname())
    {
        setObjectName(QStringLiteral("groupAssistCard"));
        setFixedSize(QrCard::kWidth, 330);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The code is scaled to 140 by 140 whatever its own size.
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(rect(), 12, 12);
        QFont big = Theme::font(22);
        big.setWeight(QFont::Bold);
        p.setFont(big);
        p.setPen(Qt::black);
        p.drawText(QRect(0, 24, width(), 34), Qt::AlignCenter, QStringLiteral("协助命名"));
        const QFont small = Theme::font(14);
        p.setFont(small);
        p.setPen(QColor(0, 0, 0, 128));
        // The title is cut to the width of its rectangle, so a long one ends in an ellipsis rather
        // than being clipped.
        p.drawText(QRect(22, 64, width() - 44, 22), Qt::AlignCenter,
                   QFontMetrics(small).elidedText(_title, Qt::ElideRight, width() - 44));
        p.drawImage(QRect((width() - 140) / 2, 100, 140, 140), _code);
        const QFont name = Theme::font(12);
        p.setFont(name);
        const QFontMetrics fm(name);
        // At least 52 pixels stay free on each side of the name. The lines reach 30 beyond it, so
        // even beside the longest name they end 22 pixels inside the card.
        const QString shown = fm.elidedText(_nickname, Qt::ElideRight, width() - 104);
        const int w = fm.horizontalAdvance(shown);
        // The shared middle of the name and the two lines; the text's rectangle is placed half its
        // height above it.
        const int y = 280;
        p.setPen(QColor(0x66, 0x66, 0x66));
        p.drawText(QRect((width() - w) / 2, y - fm.height() / 2, w, fm.height()), Qt::AlignCenter, shown);
        p.setPen(QPen(QColor(0x66, 0x66, 0x66, 100), 1));
        // Each line is 22 long and keeps 8 away from the name, from 30 to 8 on the left and
        // mirrored on the right.
        p.drawLine((width() - w) / 2 - 30, y, (width() - w) / 2 - 8, y);
        p.drawLine((width() + w) / 2 + 8, y, (width() + w) / 2 + 30, y);
    }

private:
    QString _title;
    QImage _code;
    QString _nickname;
};

} // namespace

// `code` holds the decoded PNG bytes. The title is kept apart from the card as well, because
// save() builds the file name from it.
GroupAssistNameQrcodeDialog::GroupAssistNameQrcodeDialog(const ProjectGroup &group, QByteArray code, QWidget *parent)
    : QWidget(parent), _title(group.title)
{
    setObjectName(QStringLiteral("groupAssistNameQrcodeDialog"));
    setFixedWidth(310);
    auto *column = new QVBoxLayout(this);
    // Side margins of 21 leave 310 - 42 = 268 for the card and the buttons.
    column->setContentsMargins(21, 36, 21, 16);
    column->setSpacing(16);
    _card = new GroupAssistCard(group.title, QImage::fromData(code, "PNG"), this);
    column->addWidget(_card, 0, Qt::AlignHCenter);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    _saveButton = MessageDialog::makeButton(QStringLiteral("保存到本地"), false, 36);
    _saveButton->setObjectName(QStringLiteral("assistSave"));
    _copyButton = MessageDialog::makeButton(QStringLiteral("复制"), true, 36);
    _copyButton->setObjectName(QStringLiteral("assistCopy"));
    buttons->addWidget(_saveButton, 1);
    buttons->addWidget(_copyButton, 1);
    column->addLayout(buttons);
    connect(_saveButton, &QPushButton::clicked, this, &GroupAssistNameQrcodeDialog::save);
    connect(_copyButton, &QPushButton::clicked, this, &GroupAssistNameQrcodeDialog::copy);
}

// Strips the characters matched by the shared name pattern from the title; the prefix is added
// afterwards and stays as written. The suffix is handed to fit() separately from the stem.
QString GroupAssistNameQrcodeDialog::fileNameFor(const QString &title)
{
    QString kept = title;
    kept.remove(MyStrings::nameReplacePattern());
    return FileNames::fit(QStringLiteral("协助命名小程序码-") + kept, QStringLiteral(".png"));
}

// Captured from the widget at the export ratio, so the picture can be finer than what the screen
// shows.
QImage GroupAssistNameQrcodeDialog::cardImage() const
{
    return CodeCardExport::capture(_card, CodeCardExport::exportRatio(this));
}

void GroupAssistNameQrcodeDialog::save()
{
    // Both buttons are switched together, so a copy cannot be started during a save, nor a save
    // during a copy.
    const auto busy = [this](bool on) {
        _saveButton->setEnabled(!on);
        _copyButton->setEnabled(!on);
    };
    CodeCardExport::save(this, cardImage(), fileNameFor(_title), busy);
}

void GroupAssistNameQrcodeDialog::copy()
{
    // The picture is taken before the call, and the callback then locks and frees the buttons as
    // in save().
    CodeCardExport::copy(this, cardImage(), [this](bool on) {
        _saveButton->setEnabled(!on);
        _copyButton->setEnabled(!on);
    });
}

} // namespace vantrel
