/*
 * Lays out a fixed two-column dialog body and routes its events to the virtual methods of a
 * concrete tool. Photos come from the import menu or from a drop, and both ways end in addPhotos;
 * the close cross, the folder field and the done button lead to pressClose, selectDesPath and
 * desPath. The order of set-up matters: the batch view has to be added before showBatch(true), and
 * addFoot comes after the tool's own settings, because both go into the same column. Closing the
 * frame ends in releaseController.
 */
#include "page/tools/batch_tool_dialog.h"

#include "platform/file_drop_target.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vantrel {

namespace {

constexpr int kBatchToolWidth = 1000;
constexpr int kBatchToolHeight = 660;
constexpr int kBatchToolSettingsWidth = 260;

} // namespace

// The pure virtual methods are reached only through connections and callbacks that run later,
// because the derived tool doesn't exist yet while this constructor runs.
BatchToolDialog::BatchToolDialog(const Layout &layout, QWidget *parent) : QWidget(parent), _name(layout.name)
{
    setObjectName(layout.name + QStringLiteral("ToolDialog"));
    setFixedSize(kBatchToolWidth, kBatchToolHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // The photos.
    auto *left = new QWidget;
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(layout.photosMargins);
    leftColumn->setSpacing(layout.photosSpacing);
    _title = Theme::label(layout.title, 18, Theme::text(), true);
    _title->setObjectName(layout.name + QStringLiteral("Title"));
    leftColumn->addWidget(_title);
    _area = new QStackedWidget;
    auto *empty = new QWidget;
    empty->setObjectName(layout.name + QStringLiteral("DropArea"));
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    // filesText is copied into the callback because layout is only a reference and may be gone by
    // the time the box is clicked.
    emptyColumn->addWidget(BatchToolViews::importBox(220,
                                                     [this, filesText = layout.filesText](const QPoint &at) {
                                                         BatchToolViews::openImportMenu(
                                                             this, at, filesText,
                                                             [this](const QStringList &files) { addPhotos(files); });
                                                     }),
                           0, Qt::AlignHCenter);
    emptyColumn->addSpacing(16);
    emptyColumn->addWidget(Theme::label(layout.emptyText, 13, Theme::whiteAt(0.6)), 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    connect(new FileDropTarget(empty), &FileDropTarget::dropped, this, &BatchToolDialog::takeDroppedPaths);
    _area->addWidget(empty);
    leftColumn->addWidget(_area, 1);
    row->addWidget(left, 1);

    // The settings and the actions.
    auto *right = new QWidget;
    right->setObjectName(layout.name + QStringLiteral("Settings"));
    right->setFixedWidth(kBatchToolSettingsWidth);
    right->setAttribute(Qt::WA_StyledBackground);
    right->setStyleSheet(QStringLiteral("#%1 { %2 border-top-right-radius: 12px; border-bottom-right-radius: 12px; }")
                             .arg(right->objectName(), Theme::fillStyle(Theme::sidePanel())));
    auto *column = new QVBoxLayout(right);
    column->setContentsMargins(20, 8, 8, layout.settingsBottom);
    column->setSpacing(layout.settingsSpacing);
    _close = BatchToolViews::closeButton();
    connect(_close, &QPushButton::clicked, this, [this] { pressClose(); });
    column->addWidget(_close, 0, Qt::AlignRight);
    _settings = new QVBoxLayout;
    // The extra 12 on the right bring the settings to the same 20 as on the left, while the close
    // cross stays at 8; the settings get 260 - 20 - 8 - 12 = 220 in width.
    _settings->setContentsMargins(0, 0, 12, 0);
    _settings->setSpacing(layout.settingsSpacing);
    column->addLayout(_settings);
    row->addWidget(right);
}

// The view becomes page 1, behind the empty page 0 from the constructor; showBatch counts on these
// two positions, so this is to be called once.
void BatchToolDialog::setBatchView(QWidget *view)
{
    _area->addWidget(view);
}

void BatchToolDialog::showBatch(bool any)
{
    _area->setCurrentIndex(any ? 1 : 0);
}

void BatchToolDialog::addFoot(const QString &folderCaption, const BatchToolViews::RunFootSpec &spec,
                              std::function<void()> start)
{
    _settings->addWidget(Theme::label(folderCaption, 13, Theme::secondaryText()));
    _folder = BatchToolViews::folderField(this, [this] { selectDesPath(); });
    _settings->addWidget(_folder.widget);
    // The stretch pushes the foot to the bottom, so settings added after addFoot would land below
    // it.
    _settings->addStretch(1);
    _foot = BatchToolViews::runFoot(this, _settings, spec, std::move(start), [this] { return desPath(); });
}

void BatchToolDialog::showFolder(const QString &path, const QString &placeholder)
{
    BatchToolViews::showFolder(_folder, path, placeholder);
}

void BatchToolDialog::takeDroppedPaths(const QStringList &paths)
{
    if (!takesDrop())
        return;
    const QStringList files = BatchToolViews::droppedPhotos(paths);
    if (!files.isEmpty())
        addPhotos(files);
}

DialogHandle BatchToolDialog::openFrame(QWidget *context, BatchToolDialog *body)
{
    // The run stops the moment the frame closes, not when the body is deleted.
    return BatchToolViews::openFrame(context, body, body->_name + QStringLiteral("ToolFrame"),
                                     [body = QPointer<BatchToolDialog>(body)] {
                                         // The guarded pointer turns null when the body is
                                         // deleted, so a close notice that comes later does
                                         // nothing.
                                         if (body)
                                             body->releaseController();
                                     });
}

} // namespace vantrel
