/*
 * Imports customers from a spreadsheet in a dialog of two stacked pages: one to fetch the template
 * and hand in a file, one with the rows read from it. The leased controller holds the rows and the
 * action status; the widgets keep no copy beyond the row count the table was last told of. User
 * actions go to the controller, and its changed signal runs _sync, which picks the page and
 * refreshes texts, buttons and table. Removals and the start of an import first pass through a
 * confirm dialog, whose callback checks that this dialog still exists.
 */
#include "page/customer/customer_batch_enter_dialog.h"

#include "constants/my_strings.h"
#include "controller/customer/customer_controller.h"
#include "page/customer/customer_pane.h"
#include "platform/file_dialogs.h"
#include "platform/file_drop_target.h"
#include "platform/platform_services.h"
#include "platform/url_opener.h"
#include "widget/common_button.h"
#include "widget/common_dialog.h"
#include "widget/progress_ring.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QAbstractTableModel>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// Columns 1 to 7 are the customer's fields, so a column turns into a field number by subtracting
// colFirstField: column 3 is field 2, the phone number. A new field has to move colState,
// colDelete and colCount along, and needs a place in the header titles and in batchEnterField.
enum BatchEnterColumn { colIndex = 0, colFirstField = 1, colState = 8, colDelete = 9, colCount = 10 };

// Gives the text of a field counted from 0, in the order of the header titles and of
// CustomerImportRead::columns(), which data() indexes with the same number. A missing optional
// shows as an empty cell. The default branch serves field 6, the colour mark.
QString batchEnterField(const CustomerExt &row, int field)
{
    switch (field) {
    case 0: return row.nickname;
    case 1: return row.genderStr.value_or(QString());
    case 2: return row.mobileNum.value_or(QString());
    case 3: return row.birthdayStr.value_or(QString());
    case 4: return row.sourceChannelName.value_or(QString());
    case 5: return row.vipLevelName.value_or(QString());
    default: return row.colorMarkColor.value_or(QString());
    }
}

// The model answers this role with the same text as the tooltip; the delegate reads it to decide
// whether a cell needs its second line.
constexpr int batchEnterTipRole = Qt::UserRole + 1;

// The pane's "批量登记" opens this dialog.
const bool batchEnterScreenSet = [] {
    // Runs while the program's static objects are initialised, so the pane reaches the dialog
    // through its screens() table and needs no call by name. The bool exists to give the lambda a
    // moment to run.
    CustomerPane::screens().batchEnter = [](QWidget *context) { CustomerBatchEnterDialog::open(context); };
    return true;
}();

// A field cell: its value, and under it in red the column's message while
// the dialog shows the error tips.
class BatchEnterCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Set by showErrorTips and not cleared again, so once shown the tips stay on for as long as
    // the table lives.
    bool showTips = false;

    // Cells without a tip, and all cells while showTips is off, take the standard path. The others
    // are drawn in two steps: the style paints the empty cell, then the value goes to the top and
    // the message to the bottom.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString tip = index.data(batchEnterTipRole).toString();
        if (!showTips || tip.isEmpty()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem base = option;
        // Fills in the index's text and colours, so the text can be cleared only after it. The
        // style then still draws background and selection, but no value that would lie under the
        // two lines below.
        initStyleOption(&base, index);
        base.text.clear();
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, option.widget);
        // Takes 4 pixels off above and below, so a row of the default height 44 leaves 36 for both
        // lines.
        const QRect box = option.rect.adjusted(6, 4, -6, -4);
        painter->save();
        painter->setPen(Theme::text());
        painter->drawText(box, Qt::AlignLeft | Qt::AlignTop, index.data().toString());
        // The smaller font is set before the message is measured, so the eliding works with the
        // width it is really drawn at. The restore() below gives the next cell its old font and
        // pen back.
        QFont small = painter->font();
        small.setPixelSize(11);
        painter->setFont(small);
        painter->setPen(Theme::error());
        // Only the tip's first line fits: "a\nb" is drawn as "a", cut with an ellipsis if too
        // wide. The whole text remains readable as the cell's tooltip.
        const QString line = painter->fontMetrics().elidedText(tip.section(QLatin1Char('\n'), 0, 0), Qt::ElideRight, box.width());
        painter->drawText(box, Qt::AlignLeft | Qt::AlignBottom, line);
        painter->restore();
    }
};

} // namespace

// The rows of the import as a table: position, the seven fields, the state
// and the delete link.
class CustomerBatchEnterModel : public QAbstractTableModel
{
public:
    // The controller is borrowed from the dialog's lease; the model neither owns nor changes it.
    explicit CustomerBatchEnterModel(CustomerBatchEnterController *controller, QObject *parent)
        : QAbstractTableModel(parent), _controller(controller)
    {
    }

    // The rows the view was told of: a change of the controller's count is
    // announced by a reset, not read behind the view's back.
    void reload()
    {
        // The new count is taken between begin and end of the reset, as Qt requires: views drop
        // their old indexes first and ask for the rows again afterwards.
        beginResetModel();
        _shown = int(_controller->rows().size());
        endResetModel();
    }
    // Lets _sync compare the announced count with the controller's and choose between a reset and
    // a plain refresh.
    int shownRows() const { return _shown; }
    // A valid parent has no children, as in every flat Qt table; without this the cells would seem
    // to hold tables of their own.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : _shown; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : colCount; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // One title for each column in enum order, ending with an empty one for the delete column;
        // at(section) relies on there being colCount of them.
        static const QStringList titles{QStringLiteral("序号"), QStringLiteral("姓名"),   QStringLiteral("性别"),
                                        QStringLiteral("电话"), QStringLiteral("生日"),   QStringLiteral("渠道"),
                                        QStringLiteral("等级"), QStringLiteral("颜色标记"), QStringLiteral("状态"),
                                        QString()};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < colCount)
            return titles.at(section);
        return {};
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Checks against the controller's rows and not _shown: the controller may already have
        // dropped rows while the view still asks for old ones, until _sync announces the change.
        if (!index.isValid() || index.row() >= _controller->rows().size())
            return {};
        const CustomerExt &row = _controller->rows().at(index.row());
        const int column = index.column();
        const bool field = column >= colFirstField && column < colState;
        if (role == Qt::DisplayRole) {
            // Positions are counted from 1 and follow the current order, so they close up after a
            // removal.
            if (column == colIndex)
                return index.row() + 1;
            if (field)
                return batchEnterField(row, column - colFirstField);
            if (column == colState)
                return stateText(row);
            return QStringLiteral("删除");
        }
        // Both roles share one answer. Position and delete cells return nothing, which sends them
        // down the delegate's standard path; the state cell can carry a tip just as the fields
        // can.
        if (role == Qt::ToolTipRole || role == batchEnterTipRole) {
            if (field)
                return _controller->cellTip(row, CustomerImportRead::columns().at(column - colFirstField));
            if (column == colState)
                return _controller->stateTip(row);
            return {};
        }
        // Greys the delete link while rows must not change. This is only the colour: the click
        // still arrives, and confirmRemoveRow turns it down.
        if (role == Qt::ForegroundRole) {
            if (column == colState)
                return stateColor(row);
            if (column == colDelete)
                return _controller->canChangeRows() ? Theme::secondaryText() : Theme::disabledText();
        }
        return {};
    }

    // The import's outcome goes before the check's verdict: a row that passed but failed to import
    // reads "导入失败", not "可导入". The verdict counts only while the outcome is neither imported nor
    // failed.
    static QString stateText(const CustomerExt &row)
    {
        using O = CustomerExt::ImportOutcome;
        if (row.outcome == O::imported)
            return QStringLiteral("已导入");
        if (row.outcome == O::failed)
            return QStringLiteral("导入失败");
        return row.passed ? QStringLiteral("可导入") : QStringLiteral("不可导入 ⓘ");
    }
    // Tests the cases in the same order as stateText, so that colour and wording tell of the same
    // state; change both together.
    static QColor stateColor(const CustomerExt &row)
    {
        using O = CustomerExt::ImportOutcome;
        if (row.outcome == O::imported)
            return Theme::accent();
        if (row.outcome == O::failed)
            return Theme::error();
        return row.passed ? Theme::text() : Theme::warning();
    }

private:
    CustomerBatchEnterController *_controller;
    // The row count last announced to the view. It is changed in reload() alone, inside a reset.
    int _shown = 0;
};

// The lease is taken in the initialiser list because the pages built below, above all the table's
// model, already need the controller.
CustomerBatchEnterDialog::CustomerBatchEnterDialog(QWidget *parent)
    : QWidget(parent), _lease(Registry::shared().leaseNew<CustomerBatchEnterController>())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(14);

    auto *head = new QHBoxLayout;
    auto *title = Theme::label(QStringLiteral("批量登记客户"), 20, Theme::text(), true);
    auto *info = new QLabel(QStringLiteral("ⓘ"));
    info->setToolTip(QStringLiteral("·应避免姓名为空，否则将无法正常导入;\n"
                                    "·手机号等信息重复时，不会自动去重，会生成一条新的客户信息，可前往客户管理自行合并;\n"
                                    "·请填写真实的用户信息，异常数据可能会无法正常导入;"));
    head->addWidget(title);
    head->addWidget(info);
    head->addStretch();
    layout->addLayout(head);

    _stack = new QStackedWidget;
    layout->addWidget(_stack, 1);

    // The order of adding gives the page numbers _sync uses: 0 for the steps, 1 for the rows.
    _stack->addWidget(_buildStepsPage());

    _stack->addWidget(_buildRowsPage());

    // Connected after both pages are built, since _sync touches widgets of each of them.
    connect(controller(), &CustomerBatchEnterController::changed, this, &CustomerBatchEnterDialog::_sync);
    // Each created customer joins the register's list.
    connect(controller(), &CustomerBatchEnterController::customerCreated, this, [](const Customer &customer) {
        // The list's controller is looked up anew for each customer; if none is registered, there
        // is no list to add to and the customer is passed over here.
        if (auto *list = Registry::shared().find<CustomerController>())
            list->insertCustomerIntoList(customer);
    });
    // Sets the first state by hand, as no change has been signalled to this dialog yet.
    _sync();
}

// The steps: the template's download and the file's drop zone.
QWidget *CustomerBatchEnterDialog::_buildStepsPage()
{
    auto *steps = new QWidget;
    auto *stepsLayout = new QVBoxLayout(steps);
    stepsLayout->setContentsMargins(0, 0, 0, 0);
    stepsLayout->setSpacing(12);
    const auto stepLine = [](const QString &step, const QString &text) {
        auto *label = new QLabel(QStringLiteral("<b>%1</b>%2").arg(step, text));
        label->setWordWrap(true);
        return label;
    };
    stepsLayout->addWidget(stepLine(QStringLiteral("步骤一："),
                                    QStringLiteral("下载客户导入Excel模板，添加导入客户信息（可跳过此步骤，使用本地的文件）")));
    auto *download = new CommonButton(QStringLiteral("下载模版"), nullptr, [] {
        if (auto *service = platform::urlOpener())
            service->openUrl(QUrl(MyStrings::customerBatchEnterTemplateFile()));
    });
    download->setProperty("accent", true);
    download->setStyleSheet(QStringLiteral("QPushButton { %1 %2 padding: 0 18px; }")
                                .arg(Theme::fillStyle(Theme::accent()), Theme::textStyle(Theme::pageBackground())));
    auto *downloadRow = new QHBoxLayout;
    downloadRow->addWidget(download);
    downloadRow->addStretch();
    stepsLayout->addLayout(downloadRow);
    stepsLayout->addWidget(stepLine(QStringLiteral("步骤二："), QStringLiteral("将填写好的Excel文件进行上传")));

    // A button serves as the zone, so clicking anywhere in it opens the file dialog, and the same
    // widget takes the drops.
    auto *zone = new QPushButton;
    zone->setObjectName(QStringLiteral("customerBatchEnterDropZone"));
    zone->setCursor(Qt::PointingHandCursor);
    zone->setMinimumHeight(220);
    zone->setStyleSheet(QStringLiteral("QPushButton#customerBatchEnterDropZone { border: 1px dashed %1;"
                                       " border-radius: 8px; background: transparent; }"
                                       "QPushButton#customerBatchEnterDropZone:hover { border-color: %2; }")
                            .arg(Theme::css(Theme::whiteAt(90 / 255.0)), Theme::css(Theme::accent())));
    auto *zoneLayout = new QVBoxLayout(zone);
    zoneLayout->setAlignment(Qt::AlignCenter);
    auto *sheetPicture = new QLabel(QStringLiteral("XLSX"));
    sheetPicture->setAlignment(Qt::AlignCenter);
    sheetPicture->setFixedSize(64, 72);
    sheetPicture->setStyleSheet(Theme::fillStyle(QColor(0x1D6F42), 6) + Theme::textStyle(Theme::text(), 0, true));
    auto *zoneText = new QLabel(QStringLiteral("点击或拖入 <span style=\"color:%1\">Excel</span> 文件上传").arg(Theme::accent().name()));
    auto *zoneTip = new QLabel(QStringLiteral("选择后缀为[%1]的文件").arg(CustomerBatchEnterController::fileExtensions().join(QStringLiteral(", "))));
    Theme::styleLabel(zoneTip, 12, Theme::whiteAt(150 / 255.0));
    // The labels lie on top of the button; letting mouse events through keeps the click and the
    // hover border working over the text.
    for (QLabel *label : {sheetPicture, zoneText, zoneTip}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        zoneLayout->addWidget(label, 0, Qt::AlignHCenter);
    }
    // The ring is the zone's child but in no layout, so that it can float over the labels; _sync
    // places it in the middle.
    _ring = new ProgressRing(36, zone);
    _ring->hide();
    stepsLayout->addWidget(zone, 1);
    connect(zone, &QPushButton::clicked, this, &CustomerBatchEnterDialog::_chooseFile);
    auto *drops = new FileDropTarget(zone);
    connect(drops, &FileDropTarget::dropped, this, &CustomerBatchEnterDialog::takeDroppedFiles);
    return steps;
}

// The rows read from the file, with their actions.
QWidget *CustomerBatchEnterDialog::_buildRowsPage()
{
    auto *rowsPage = new QWidget;
    auto *rowsLayout = new QVBoxLayout(rowsPage);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    auto *summaryRow = new QHBoxLayout;
    _summary = new QLabel;
    _file = new QLabel;
    _file->setStyleSheet(Theme::textStyle(Theme::accent()) + QStringLiteral(" text-decoration: underline;"));
    summaryRow->addWidget(_summary);
    summaryRow->addStretch();
    summaryRow->addWidget(_file);
    rowsLayout->addLayout(summaryRow);
    _note = new QLabel;
    _note->setStyleSheet(Theme::textStyle(QColor(0xFFA940)));
    rowsLayout->addWidget(_note);

    rowsLayout->addWidget(_buildTable(), 1);

    auto *buttons = new QHBoxLayout;
    // Asks first, and checks canChangeRows() again in the callback: the question stays open for
    // any length of time, and the state may have changed or the dialog may be gone by then.
    _removeNotValid = new CommonButton(QStringLiteral("删除不可导入"), nullptr, [this] {
        QPointer<CustomerBatchEnterDialog> self(this);
        ConfirmDialogOptions options;
        options.confirmText = QStringLiteral("确认");
        options.callback = [self] {
            if (!self || !self->controller()->canChangeRows())
                return;
            self->controller()->removeNotValid();
            ViewUtil::showInfoBar(self, QStringLiteral("已删除"), {}, InfoBarSeverity::success);
        };
        ViewUtil::showConfirmDialog(this, QStringLiteral("确认批量删除不可导入的吗？"), options);
    });
    _showErrors = new CommonButton(QStringLiteral("显示错误提示"), nullptr, [this] { showErrorTips(); });
    // Switches no page itself: _sync goes back to the steps once the controller has no rows.
    _back = new CommonButton(QStringLiteral("返回"), nullptr, [this] { controller()->reset(); });
    // The same button starts and pauses the import; confirmImport tells the two apart by the
    // action status.
    _import = new CommonButton(QStringLiteral("立即导入"), nullptr, [this] { confirmImport(); });
    _import->setStyleSheet(QStringLiteral("QPushButton { %1 %2 padding: 0 18px; } QPushButton:disabled { %3 }")
                               .arg(Theme::fillStyle(Theme::accent()), Theme::textStyle(Theme::pageBackground()),
                                    Theme::fillStyle(Theme::accentAt(80 / 255.0))));
    buttons->addWidget(_removeNotValid);
    buttons->addStretch();
    buttons->addWidget(_showErrors);
    buttons->addWidget(_back);
    buttons->addWidget(_import);
    rowsLayout->addLayout(buttons);
    return rowsPage;
}

QTableView *CustomerBatchEnterDialog::_buildTable()
{
    // The model has to be set before the header's column modes and the selection connection below:
    // the columns and the selection model come with it.
    _model = new CustomerBatchEnterModel(_lease.get(), this);
    _table = new QTableView;
    _table->setModel(_model);
    // showErrorTips casts the table's delegate to this type, so another delegate here needs a
    // change there too.
    _table->setItemDelegate(new BatchEnterCellDelegate(_table));
    _table->verticalHeader()->hide();
    _table->verticalHeader()->setDefaultSectionSize(44);
    _table->setShowGrid(false);
    _table->setStyleSheet(QStringLiteral("QTableView { border: none; background: transparent; }"
                                         "QTableView::item { border-bottom: 1px solid %1; }")
                              .arg(Theme::css(Theme::whiteAt(25 / 255.0))));
    _table->setSelectionBehavior(QAbstractItemView::SelectRows);
    _table->setSelectionMode(QAbstractItemView::MultiSelection);
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Applies to all columns, so it comes before the two exceptions; called after them it would
    // stretch the narrow columns as well.
    _table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    _table->horizontalHeader()->setSectionResizeMode(colIndex, QHeaderView::ResizeToContents);
    _table->horizontalHeader()->setSectionResizeMode(colDelete, QHeaderView::ResizeToContents);
    connect(_table, &QTableView::clicked, this, [this](const QModelIndex &index) {
        // The row number is turned into the row's mark at once, because the mark still names the
        // same customer if rows move while the question is open.
        if (index.column() == colDelete && index.row() < controller()->rows().size())
            confirmRemoveRow(controller()->rows().at(index.row()).mark.value_or(QString()));
    });
    connect(_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected, const QItemSelection &deselected) {
        // Selecting a row reports an index for each of its ten cells. Only the position cell is
        // used, so two rows give twenty indexes but two calls to setSelected. Rows the controller
        // no longer has are skipped.
        const auto apply = [this](const QItemSelection &range, bool on) {
            for (const QModelIndex &index : range.indexes()) {
                if (index.column() == colIndex && index.row() < controller()->rows().size())
                    controller()->setSelected(controller()->rows().at(index.row()).mark.value_or(QString()), on);
            }
        };
        apply(selected, true);
        apply(deselected, false);
    });
    return _table;
}

CustomerBatchEnterDialog::~CustomerBatchEnterDialog()
{
    // Called in the destructor's body, while the lease is still held. The note goes to the global
    // info bar, since this dialog can no longer show one.
    const QString note = controller() ? controller()->abandon() : QString();
    if (!note.isEmpty())
        ViewUtil::showGlobalInfoBar(note, {}, InfoBarSeverity::warning);
}

DialogHandle CustomerBatchEnterDialog::open(QWidget *context)
{
    // The fallback size serves when there is no context or window. The limits below come from it:
    // 1318 by 720 gives 1238 by 660, while a window 700 wide would give 620 and is raised to 640.
    const QSize window = context && context->window() ? context->window()->size() : QSize(1318, 720);
    CommonDialogOptions options;
    options.showTitleBar = false;
    options.showCloseButton = true;
    options.expandBody = true;
    options.maxWidth = qMax(640, window.width() - 80);
    options.maxHeight = qMax(480, window.height() - 60);
    // Sized to the window: the nine columns get the width, not the body's hint.
    auto *body = new CustomerBatchEnterDialog;
    body->setMinimumWidth(int(options.maxWidth));
    return ViewUtil::showMyDialog(context, new CommonDialog(body, options));
}

// Opens no file dialog while the controller is busy with another action, the same condition
// takeDroppedFiles sets. An empty answer, as from a cancelled dialog, changes nothing.
void CustomerBatchEnterDialog::_chooseFile()
{
    if (controller()->actionStatus() != CustomerBatchEnterController::ActionStatus::none)
        return;
    FileDialogs *dialogs = platform::fileDialogs();
    if (!dialogs)
        return;
    OpenFilesOptions options;
    options.filters = {FileFilter{QStringLiteral("excel"), CustomerBatchEnterController::fileExtensions()}};
    options.multiple = false;
    dialogs->openFiles(options, this, [this](const QStringList &paths) {
        if (!paths.isEmpty())
            takeChosenFile(paths.first());
    });
}

// Checks the size alone, as the file dialog's filter already narrows the kind of file. A file of
// exactly maxFileBytes passes. The message spells out its limit in words, so it has to be kept in
// step with that constant.
void CustomerBatchEnterDialog::takeChosenFile(const QString &path)
{
    if (QFileInfo(path).size() > CustomerImportRead::maxFileBytes) {
        ViewUtil::showInfoBar(this, {}, QStringLiteral("文件不能大于1MB"));
        return;
    }
    _preCheck(path, false);
}

void CustomerBatchEnterDialog::takeDroppedFiles(const QStringList &paths)
{
    if (paths.isEmpty() || controller()->actionStatus() != CustomerBatchEnterController::ActionStatus::none)
        return;
    // A drop can carry anything, folders included, so kind and name are checked here before the
    // size. Only the first path is looked at; further ones are ignored.
    const QFileInfo file(paths.first());
    if (!file.isFile() || !CustomerBatchEnterController::isValidFile(file.fileName())) {
        ViewUtil::showInfoBar(this, {}, QStringLiteral("请拖入对应文件"));
        return;
    }
    if (file.size() > CustomerImportRead::maxFileBytes) {
        ViewUtil::showInfoBar(this, {}, QStringLiteral("文件不能大于1MB"));
        return;
    }
    _preCheck(file.absoluteFilePath(), true);
}

// The flag only chooses the wording when no rows were found: drag in the right file, or choose it.
void CustomerBatchEnterDialog::_preCheck(const QString &path, bool dropped)
{
    QPointer<CustomerBatchEnterDialog> self(this);
    controller()->preCheck(path, [self, dropped](const CustomerBatchEnterController::PreCheckOutcome &outcome) {
        if (!self)
            return;
        // Code and rows are judged apart: "0000" without rows means an unsuitable file, any other
        // code shows its message, and rows may come with either. So a failure can be announced and
        // the error tips still be turned on below.
        if (outcome.code == QLatin1String("0000")) {
            if (!outcome.hasRows)
                ViewUtil::showInfoBar(self, dropped ? QStringLiteral("请拖入对应文件") : QStringLiteral("请选择对应文件"));
        } else {
            ViewUtil::showInfoBar(self, QStringLiteral("失败"), outcome.message);
        }
        // The timer is bound to the dialog, so it does not fire if the dialog is closed within the
        // 50 ms.
        if (outcome.hasRows)
            QTimer::singleShot(50, self, [self] { self->showErrorTips(); });
    });
}

void CustomerBatchEnterDialog::confirmImport()
{
    // Pausing takes effect at once, without a question, and needs no callback; only starting is
    // confirmed.
    if (controller()->actionStatus() == CustomerBatchEnterController::ActionStatus::importing) {
        controller()->importOrPause(nullptr);
        return;
    }
    QPointer<CustomerBatchEnterDialog> self(this);
    ConfirmDialogOptions options;
    options.confirmText = QStringLiteral("确认");
    options.callback = [self] {
        if (!self)
            return;
        // This callback may come long after the question was answered, so it checks the guard
        // again. It reports success only if everything was imported; otherwise the row states and
        // the summary show how far it got.
        self->controller()->importOrPause([self](bool allImported) {
            if (self && allImported)
                ViewUtil::showInfoBar(self, QStringLiteral("成功"), {}, InfoBarSeverity::success);
        });
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确认导入吗？"), options);
}

void CustomerBatchEnterDialog::confirmRemoveRow(const QString &mark)
{
    if (!controller()->canChangeRows())
        return;
    // The name is only for the question's text; the removal itself goes by mark. If no row has the
    // mark, the name stays empty.
    QString name;
    for (const CustomerExt &row : controller()->rows()) {
        if (row.mark == mark)
            name = row.nickname;
    }
    QPointer<CustomerBatchEnterDialog> self(this);
    ConfirmDialogOptions options;
    options.confirmText = QStringLiteral("确认");
    // Holds the mark by value, as the row it came from may have moved or gone by the time of the
    // answer.
    options.callback = [self, mark] {
        if (!self || !self->controller()->canChangeRows())
            return;
        self->controller()->removeFromList({mark});
        ViewUtil::showInfoBar(self, QStringLiteral("删除成功"), {}, InfoBarSeverity::success);
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确认删除【%1】吗？").arg(name), options);
}

void CustomerBatchEnterDialog::showErrorTips()
{
    // The cast is unchecked and holds because _buildTable installed this delegate. No data
    // changes, so repainting the viewport is enough.
    static_cast<BatchEnterCellDelegate *>(_table->itemDelegate())->showTips = true;
    _table->viewport()->update();
}

// Derives every visible state from the controller, so it can run at any time and as often as
// needed. New states belong here rather than in the button handlers.
void CustomerBatchEnterDialog::_sync()
{
    CustomerBatchEnterController *c = controller();
    using S = CustomerBatchEnterController::ActionStatus;
    _stack->setCurrentIndex(c->rows().isEmpty() ? 0 : 1);
    _ring->setVisible(c->actionStatus() == S::preChecking);
    // Centred anew on each call, because the zone's size follows the window: in a zone 600 wide, a
    // ring 36 wide starts at 282.
    if (QWidget *zone = _ring->parentWidget())
        _ring->move((zone->width() - _ring->width()) / 2, (zone->height() - _ring->height()) / 2);
    // Partly valid rows count as importable: 6 valid, 2 partly valid and 2 invalid rows read as 8
    // importable and 2 not.
    _summary->setText(QStringLiteral("找到 %1 个客户；可导入 <span style=\"color:#00E64B\">%2</span> 个；"
                                     "不可导入 <span style=\"color:#FFA940\">%3</span> 个；"
                                     "上传：<span style=\"color:#00E64B\">%4</span>/%5")
                          .arg(c->rows().size())
                          .arg(c->validCount() + c->partValidCount())
                          .arg(c->notValidCount())
                          .arg(c->importedCount())
                          .arg(c->allForImportCount()));
    _file->setText(c->fileName());
    _note->setText(c->readNote());
    _note->setVisible(!c->readNote().isEmpty());
    const bool idle = c->canChangeRows();
    _removeNotValid->setEnabled(idle && c->notValidCount() > 0);
    _back->setEnabled(idle);
    _import->setText(c->actionStatus() == S::importing ? QStringLiteral("暂停导入") : QStringLiteral("立即导入"));
    // Stays enabled during an import, as it is then the pause button, although canChangeRows() may
    // be false. Otherwise it needs an idle controller and at least one customer left to import.
    _import->setEnabled(c->actionStatus() == S::importing || (idle && c->remainForImportCount() > 0));
    // A changed count needs a reset. With the same count, a data change over all cells refreshes
    // texts and colours and leaves selection and scroll position alone. An empty table is skipped,
    // as it has no valid corner indexes.
    if (_model->shownRows() != c->rows().size())
        _model->reload();
    else if (_model->shownRows() > 0)
        emit _model->dataChanged(_model->index(0, 0), _model->index(_model->rowCount() - 1, colCount - 1));
}

} // namespace vantrel
