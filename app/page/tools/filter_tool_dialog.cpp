/*
 * Gathers photo names for an extraction run and leaves listing, matching and running to the base
 * dialog. Names come in with the inputs, or from a TXT file, a folder, picked photos or a drop,
 * and these imports end in the controller's importTxt or importFiles. The dialog keeps no names of
 * its own: the leased controller holds them, and the overrides read it to tell the base whether to
 * show the panes or the import screen. The constructor has to lease the controller first, then
 * build the frame, then add its own buttons to it.
 */
#include "page/tools/filter_tool_dialog.h"

#include "constants/my_strings.h"
#include "model/photo_draft.h"
#include "model/project.h"
#include "iconfont/icon_font.h"
#include "platform/file_dialogs.h"
#include "platform/file_drop_target.h"
#include "platform/platform_services.h"
#include "platform/url_opener.h"
#include "utils/common_util.h"
#include "utils/file_util.h"
#include "widget/common_dialog.h"
#include "widget/flyout/menu_flyout.h"
#include "widget/message_dialog.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// The "more" button of the names pane: three dots of 3 pixels, 5 apart,
// in the text colour (the accent while hovered), drawn whole at any font.
class FilterMoreButton : public QPushButton
{
public:
    // Qt repaints the button as the mouse enters and leaves, so the colour picked in paintEvent
    // keeps up with underMouse().
    FilterMoreButton() { setAttribute(Qt::WA_Hover); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(underMouse() ? Theme::accent() : Theme::text());
        // QRectF gives 14 as the centre of 28 pixels, where QRect::center() would give 13. Steps
        // of 6 with a radius of 1.5 make the dots span -7.5 to 7.5 around it, 15 pixels in all
        // with gaps of 3.
        const QPointF centre = QRectF(rect()).center();
        for (int i = -1; i <= 1; ++i)
            painter.drawEllipse(centre + QPointF(i * 6.0, 0), 1.5, 1.5);
    }
};

} // namespace

namespace {

// The tile is one push button with an icon and a label laid out inside it, so the whole square is
// the click target. It comes back without a parent; the layout it is added to supplies one.
QPushButton *filterToolTile(const QString &text, const QString &name)
{
    auto *tile = new QPushButton;
    tile->setObjectName(name);
    tile->setFixedSize(220, 220);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setStyleSheet(QStringLiteral("QPushButton { %1 border: 1px dashed %2; } QPushButton:hover { border-color: %3; }")
                            .arg(Theme::fillStyle(Theme::sidePanel(), 10), Theme::css(Theme::whiteAt(0.25)),
                                 Theme::css(Theme::accent())));
    auto *column = new QVBoxLayout(tile);
    column->addStretch(1);
    auto *icon = new IconFont(IconNames::dakaiwenjianjia, 48, Theme::mutedText().name());
    // Mouse events pass through the icon, and the label below, to the tile beneath, so a press or
    // hover there counts as one on the tile.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(14);
    QLabel *label = Theme::label(text, 14);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(label, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return tile;
}

QLabel *filterToolNote(const QString &text)
{
    QLabel *label = Theme::label(text, 12, Theme::mutedText());
    label->setWordWrap(true);
    label->setFixedWidth(240);
    // Set outright so that an anchor in the note becomes a link and linkActivated fires. It also
    // means that a note's text is read as HTML.
    label->setTextFormat(Qt::RichText);
    return label;
}

// Extensions without dots, parted by single spaces: toImportPhotos splits on the space, so a
// double space would put an empty entry in the file filter.
QString filterToolRawFilter()
{
    return QStringLiteral("3FR ARI ARW SRF SR2 bay crw cr2 cr3 cap iiq eip dcs dcr drf k25 kdc DNG ERF FFF MEF MOS MRW NEF ORF "
                          "PEF PTX PXN R3D raf raw raw rwz srw X3F rw2");
}

} // namespace

FilterToolDialog::FilterToolDialog(FilterToolController::Inputs inputs, QWidget *parent) : FilterDialogBase(parent)
{
    setObjectName(QStringLiteral("filterToolDialog"));
    // Copied before std::move(inputs) below, because the id is still needed to choose the tag once
    // the inputs have gone to the controller.
    const std::optional<qint64> project = inputs.projectId;
    auto made = std::make_unique<FilterToolController>(this, std::move(inputs));
    // With a project the lease is tagged by its id, so project 42 uses the tag made from "42";
    // without one it is untagged. The lease must be held before build(), as showsPanes() and
    // hasPhotoList() reach the controller through it and answer false while it is empty.
    _lease = project ? Registry::shared().lease<FilterToolController>(std::move(made),
                                                                      Registry::tagFor(QString::number(*project)))
                     : Registry::shared().lease<FilterToolController>(std::move(made));
    // The flags are marksNeedPhotoList and distinct: the marks depend on photos, and splitting by
    // sub-project is off. The frame has to exist before the buttons below can go into
    // headerExtra() and namesExtra(), which start out null.
    build(_lease.get(), {true, false});
    // Checked once, here: a photo list that turns up later does not take the reset button away
    // again.
    if (!_lease.get()->hasPhotoList()) {
        auto *reset = MessageDialog::makeButton(QStringLiteral("重置"), false, 30);
        reset->setObjectName(QStringLiteral("filterReset"));
        reset->setFixedWidth(72);
        connect(reset, &QPushButton::clicked, this, [this] { controller()->resetData(); });
        headerExtra()->layout()->addWidget(reset);
        _reset = reset;
    }
    // A project's photos already supply the names, so the import menu is made just for the other
    // ways in.
    if (!_lease.get()->hasProjectPhotos()) {
        auto *menu = new FilterMoreButton;
        menu->setObjectName(QStringLiteral("filterImportMenu"));
        menu->setAccessibleName(QStringLiteral("导入"));
        menu->setFixedSize(28, 28);
        menu->setCursor(Qt::PointingHandCursor);
        connect(menu, &QPushButton::clicked, this, [this, menu] {
            // Looked up at the click, not when the button is made: an import during a run would
            // change the names under it. dropPaths keeps the same rule.
            if (controller()->status() != FilterBaseController::idle)
                return;
            FlyoutOptions options;
            options.placement = FlyoutPlacement::topCenter;
            MenuFlyout::open(menu, {MenuFlyoutItem::entry(QStringLiteral("选择TXT"), [this] { toImportText(); }),
                                    MenuFlyoutItem::entry(QStringLiteral("选择文件夹"), [this] { toImportFolder(); }),
                                    MenuFlyoutItem::entry(QStringLiteral("选择照片"), [this] { toImportPhotos(); })},
                             options);
        });
        namesExtra()->layout()->addWidget(menu);
    }
    connect(_lease.get(), &FilterToolController::tipsWanted, this, &FilterToolDialog::_showTips);
    // Within the constructor this virtual call resolves to this class's own refresh(), which
    // passes on to the base. It comes last so that the extra buttons are already in place.
    refresh();
}

FilterToolDialog::~FilterToolDialog() = default;

DialogHandle FilterToolDialog::open(QWidget *context)
{
    return ViewUtil::showMyDialog(context, new FilterToolDialog);
}

DialogHandle FilterToolDialog::openForProject(QWidget *context, const Project &project, const QList<PhotoDraft> &photos)
{
    FilterToolController::Inputs inputs;
    inputs.projectPhotos = photos;
    // The id also picks the lease's tag in the constructor; without it a project's dialog would
    // take an untagged controller.
    inputs.projectId = project.id;
    inputs.projectTitle = project.title;
    MyDialogOptions options;
    options.dismissWithEsc = false;
    return ViewUtil::showMyDialog(context, new FilterToolDialog(std::move(inputs)), options);
}

DialogHandle FilterToolDialog::openForPicks(QWidget *context, const LocalPhotoList &photos, const QString &folder)
{
    FilterToolController::Inputs inputs;
    inputs.localPhotos = photos;
    // One folder is both source and destination, so the run starts out set to write where the
    // photos were picked.
    inputs.srcPath = folder;
    inputs.desPath = folder;
    MyDialogOptions options;
    options.dismissWithEsc = false;
    return ViewUtil::showMyDialog(context, new FilterToolDialog(std::move(inputs)), options);
}

// With project photos the panes show even when no name is listed; otherwise at least one name is
// needed. A missing controller gives false as well, so a call before the lease is taken does no
// harm.
bool FilterToolDialog::showsPanes() const
{
    return controller() && (controller()->hasProjectPhotos() || !controller()->nameList().isEmpty());
}

bool FilterToolDialog::hasPhotoList() const
{
    return controller() && controller()->hasPhotoList();
}

void FilterToolDialog::refresh()
{
    FilterDialogBase::refresh();
}

// Its tiles lead to the same import methods as the menu beside the names, so a change to those
// methods reaches both. The caller places the returned widget, which has no parent yet.
QWidget *FilterToolDialog::makeImportScreen()
{
    auto *screen = new QWidget;
    screen->setObjectName(QStringLiteral("filterImportScreen"));
    auto *row = new QHBoxLayout(screen);
    row->addStretch(1);
    auto *left = new QVBoxLayout;
    left->setSpacing(12);
    QPushButton *fromText = filterToolTile(QStringLiteral("从TXT文本获取文件名"), QStringLiteral("filterFromText"));
    left->addWidget(fromText, 0, Qt::AlignHCenter);
    QLabel *textNote = filterToolNote(QStringLiteral("* TXT中若包含多个文件名，需以逗号或回车分隔。"
                                                     "<a href=\"example\" style=\"color:#00E64B;\">示例.txt</a>"));
    // The href is just a token that makes the words clickable: the handler ignores it and opens
    // the address from MyStrings. Without a platform opener the click does nothing.
    connect(textNote, &QLabel::linkActivated, this, [] {
        UrlOpener *opener = platform::urlOpener();
        if (opener)
            opener->openUrl(QUrl(MyStrings::filterExampleTxt()));
    });
    left->addWidget(textNote, 0, Qt::AlignHCenter);
    left->addStretch(1);
    row->addLayout(left);
    row->addSpacing(30);
    QLabel *orLabel = Theme::label(QStringLiteral("或"), 14, Theme::mutedText());
    row->addWidget(orLabel, 0, Qt::AlignTop);
    // The tiles are 220 high and the label is aligned to the top, so a margin of 100 brings its
    // text close to their middle at 110.
    orLabel->setContentsMargins(0, 100, 0, 0);
    row->addSpacing(30);
    auto *right = new QVBoxLayout;
    right->setSpacing(12);
    QPushButton *fromPhotos = filterToolTile(QStringLiteral("从已有JPG/RAW获取文件名"), QStringLiteral("filterFromPhotos"));
    right->addWidget(fromPhotos, 0, Qt::AlignHCenter);
    right->addWidget(filterToolNote(QStringLiteral("* 若你想通过已有JPG文件直接筛选出目标JPG或RAW，可使用此方式。")), 0,
                     Qt::AlignHCenter);
    right->addStretch(1);
    row->addLayout(right);
    row->addStretch(1);
    connect(fromText, &QPushButton::clicked, this, &FilterToolDialog::toImportText);
    connect(fromPhotos, &QPushButton::clicked, this, [this, fromPhotos] {
        FlyoutOptions options;
        // Takes the cursor from screen to tile and then to window coordinates, so the menu opens
        // at the pointer and not at an edge of the large tile.
        options.at = fromPhotos->mapTo(window(), fromPhotos->mapFromGlobal(QCursor::pos()));
        options.barrierColor = Theme::blackAt(0.1);
        MenuFlyout::open(fromPhotos, {MenuFlyoutItem::entry(QStringLiteral("选择文件夹"), [this] { toImportFolder(); }),
                                      MenuFlyoutItem::entry(QStringLiteral("选择照片"), [this] { toImportPhotos(); })},
                         options);
    });
    auto *drops = new FileDropTarget(screen);
    connect(drops, &FileDropTarget::dropped, this, &FilterToolDialog::dropPaths);
    return screen;
}

// Does nothing on a platform without file dialogs. The answer arrives in the callback, and an
// empty one leaves the names as they are.
void FilterToolDialog::toImportText()
{
    FileDialogs *dialogs = platform::fileDialogs();
    if (!dialogs)
        return;
    OpenFilesOptions options;
    options.title = QStringLiteral("选择TXT");
    options.filters = {{QStringLiteral("txt"), {QStringLiteral("txt")}}};
    options.multiple = false;
    dialogs->openFiles(options, this, [this](const QStringList &paths) {
        if (!paths.isEmpty())
            controller()->importTxt(paths.first());
    });
}

void FilterToolDialog::toImportFolder()
{
    FileDialogs *dialogs = platform::fileDialogs();
    if (!dialogs)
        return;
    dialogs->openFolder(QStringLiteral("选择文件夹"), {}, this, [this](const QString &folder) {
        if (folder.isEmpty())
            return;
        // Shared because the scan may answer after this callback has returned: the inner lambda
        // keeps the handle until it can close the notice.
        auto loading = std::make_shared<DialogHandle>(
            ViewUtil::showLoading(QStringLiteral("正在从 ") + folder + QStringLiteral(" 中加载图片...")));
        FileUtil::getAllFiles(folder, this, [this, loading](const FileUtil::Scan &scan) {
            // Closed before the result is looked at, so the notice goes whether or not anything
            // was found.
            ViewUtil::hideLoading(*loading);
            if (scan.files.isEmpty()) {
                ViewUtil::showGlobalInfoBar({}, QStringLiteral("未找到任何图片文件"), InfoBarSeverity::warning);
                return;
            }
            controller()->importFiles(scan.files);
        });
    });
}

void FilterToolDialog::toImportPhotos()
{
    FileDialogs *dialogs = platform::fileDialogs();
    if (!dialogs)
        return;
    OpenFilesOptions options;
    options.title = QStringLiteral("选择照片");
    // A single filter entry holds jpg, jpeg, png and the raw extensions, so photos and raw files
    // can be picked together.
    options.filters = {{QStringLiteral("JPEGs"), QStringList{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")}
                                                     + filterToolRawFilter().split(QLatin1Char(' '))}};
    dialogs->openFiles(options, this, [this](const QStringList &paths) {
        if (!paths.isEmpty())
            controller()->importFiles(paths);
    });
}

// Sorts the paths first and then makes one import at the most. Photos win over text: a.jpg dropped
// with names.txt imports a.jpg and ignores the text. When neither kind is found, an error bar
// appears and the names stay as they were.
void FilterToolDialog::dropPaths(const QStringList &paths)
{
    if (controller()->status() != FilterBaseController::idle)
        return;
    QStringList files;
    QString text;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            // Looks at direct children in name order: a photo in a subfolder is not picked up, and
            // neither is a TXT file inside the dropped folder.
            for (const QFileInfo &child : QDir(path).entryInfoList(QDir::Files, QDir::Name))
                if (CommonUtil::isValidJpgFile(child.fileName()))
                    files.append(child.filePath());
        } else if (CommonUtil::isValidJpgFile(info.fileName())) {
            files.append(path);
        } else if (info.fileName().toLower().endsWith(QLatin1String(".txt"))) {
            // A later match replaces an earlier one, so after a.txt and LIST.TXT the second is
            // kept. The lower-casing in the condition is what lets the capitals pass.
            text = path;
        }
    }
    if (!files.isEmpty())
        controller()->importFiles(files);
    else if (!text.isEmpty())
        controller()->importTxt(text);
    else
        ViewUtil::showInfoBar(this, {}, QStringLiteral("未找到有效的TXT或JPG文件"), InfoBarSeverity::error);
}

void FilterToolDialog::_showTips()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 12, 24, 24);
    column->setSpacing(16);
    QLabel *text = Theme::label(QStringLiteral("<span style=\"color:%1;\">你不一定需要这个工具！</span>"
                                               "如果你已创建在线选片项目，或希望通过小程序线上选片，可在客户提交选片后，"
                                               "前往项目的「已选片」栏目直接分片。")
                                    .arg(Theme::accent().name()),
                                14);
    text->setWordWrap(true);
    text->setTextFormat(Qt::RichText);
    column->addWidget(text);
    QPushButton *ok = MessageDialog::makeButton(QStringLiteral("我知道了"), true, 38);
    column->addWidget(ok);
    CommonDialogOptions options;
    options.maxWidth = 400;
    options.maxHeight = 400;
    options.title = QStringLiteral("温馨提示");
    auto *dialog = new CommonDialog(body, options);
    dialog->setObjectName(QStringLiteral("filterTipsDialog"));
    dialog->setFixedWidth(400);
    // The button exists before there is a handle to close, so the handle goes into a shared
    // pointer that the click's lambda keeps. With body as the context, the connection ends when
    // the body is destroyed.
    auto handle = std::make_shared<DialogHandle>(ViewUtil::showMyDialog(this, dialog));
    connect(ok, &QPushButton::clicked, body, [handle] { handle->close(); });
}

} // namespace vantrel
