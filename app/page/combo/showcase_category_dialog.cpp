/*
 * Lists showcase categories with their tags and lets the user create, edit, delete and reorder
 * them through a controller. The rows are built anew from the controller on its `changed` signal
 * and when a cover arrives, so a row knows its data only by index, and the edit and delete paths
 * copy what they need before a dialog opens. One event filter tells clicks from drags on rows and
 * chips and leads to an edit dialog or a queued reorder. The category dialog stays open until its
 * write reports back, while the tag dialog closes first and hands its name over as the dialog's
 * result.
 */
#include "page/combo/showcase_category_dialog.h"

#include "controller/combo/showcase_category_controller.h"
#include "page/combo/combo_dialogs.h"
#include "page/project/project_cover_cache.h"
#include "platform/file_dialogs.h"
#include "platform/overlay_host.h"
#include "platform/platform_services.h"
#include "widget/dropped_chars.h"
#include "widget/clear_layout.h"
#include "widget/common_dialog.h"
#include "widget/crop/crop_image_dialog.h"
#include "widget/flow_layout.h"
#include "widget/progress_ring.h"
#include "widget/text_entry_panel.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantrel {

namespace {

QPushButton *catIconButton(const QString &glyph, const QString &name)
{
    auto *button = new QPushButton(glyph);
    button->setObjectName(name);
    button->setFixedSize(28, 28);
    button->setCursor(Qt::PointingHandCursor);
    // No padding: the buttons' usual side padding leaves no room for the sign.
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                         " padding: 0; font-size: 15px; } QPushButton:hover { color: %2; }")
                              .arg(Theme::css(Theme::faintText()), Theme::css(Theme::text())));
    return button;
}

// A picture square: the bytes, else the address, else a picture sign.
void catShowPicture(QLabel *square, const QByteArray &bytes, const QString &address, int side)
{
    QPixmap picture;
    // Bytes win over the address even when they do not decode: the picture is then null and the
    // sign is shown, not the stored cover.
    if (!bytes.isEmpty())
        picture.loadFromData(bytes);
    else if (!address.isEmpty())
        picture = ProjectCoverCache::shared().picture(address, QSize(side, side), side * 2);
    // A cover the cache cannot give yet ends here too. The users of this function draw again on
    // the cache's `ready` signal.
    if (picture.isNull()) {
        square->setPixmap(QPixmap());
        square->setText(QStringLiteral("\u25A8"));
        return;
    }
    square->setText(QString());
    // The picture is scaled until it covers the square, and the overhang is cut off on the right
    // or at the bottom. At side 80 a 200 x 100 picture becomes 160 x 80, of which the left 80 x 80
    // is kept.
    square->setPixmap(picture.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                          .copy(0, 0, side, side));
}

// The result goes to the `closed` callback given to `catShowBody`. An invalid QVariant stands for
// closing without a value, as on cancel. Outside an overlay host nothing happens.
void catClose(QWidget *body, const QVariant &result)
{
    if (OverlayHost *host = OverlayHost::of(body))
        host->closeDialog(body, result);
}

// The body of "新建分类" / "编辑分类".
class CatEditBody : public QWidget
{
public:
    using Submit = std::function<void(ShowcaseCategoryDialog::CatEdit, std::function<void(bool close)>)>;

    // A null `category` means a new one. The pointer is read only while the constructor runs, so
    // the caller may pass the address of a local.
    CatEditBody(ShowcaseCategoryController *controller, const ShowcaseCategory *category, Submit submit)
        : _controller(controller), _submit(std::move(submit)),
          _address(category && category->cover ? *category->cover : QString())
    {
        setObjectName(QStringLiteral("showcaseCatEdit"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(24, 16, 24, 20);
        column->setSpacing(10);
        auto *nameLabel = Theme::label(QStringLiteral("分类名称<span style='color:%1'> *</span>").arg(Theme::alert().name()));
        nameLabel->setTextFormat(Qt::RichText);
        column->addWidget(nameLabel);
        _name = new QLineEdit(category ? category->title : QString());
        _name->setObjectName(QStringLiteral("showcaseCatName"));
        _name->setPlaceholderText(QStringLiteral("输入分类名称"));
        _name->setMaxLength(20);
        DroppedChars::apply(_name);
        _name->setFixedHeight(36);
        _name->setStyleSheet(TextEntryPanel::boxStyle());
        // The box is filled before `textChanged` is connected, so the first text has to be set by
        // hand. It also keeps a stored title whole: one of 25 characters is cut to 20 in the box,
        // but `_typed` holds all 25 until the user edits it.
        if (category)
            _typed = category->title;
        connect(_name, &QLineEdit::textChanged, this, [this](const QString &text) { _typed = text; });
        column->addWidget(_name);
        column->addWidget(Theme::label(QStringLiteral("分类封面（2M以内）"), 14, Theme::text()));
        _square = new QLabel;
        _square->setObjectName(QStringLiteral("showcaseCatCover"));
        _square->setFixedSize(80, 80);
        _square->setAlignment(Qt::AlignCenter);
        _square->setCursor(Qt::PointingHandCursor);
        _square->setStyleSheet(Theme::fillStyle(Theme::surfaceRaised(), 6) + Theme::textStyle(Theme::mutedText(), 26));
        _square->setToolTip(QStringLiteral("更改封面"));
        // A QLabel has no clicked signal, so the press on the cover is caught in `eventFilter`.
        _square->installEventFilter(this);
        column->addWidget(_square);
        catShowPicture(_square, {}, _address, 80);
        // The stored cover arrives after the dialog opens.
        connect(&ProjectCoverCache::shared(), &ProjectCoverCache::ready, this, [this](const QString &url) {
            // The cache is shared and reports every address, so others are passed over. A picture
            // the user has already picked is not overdrawn by the stored cover that arrives late.
            if (url == _address && _bytes.isEmpty())
                catShowPicture(_square, {}, _address, 80);
        });
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        QPushButton *cancel = TextEntryPanel::actionButton(QStringLiteral("取消"), false);
        QPushButton *ok = TextEntryPanel::actionButton(QStringLiteral("确定"), true);
        ok->setObjectName(QStringLiteral("showcaseCatConfirm"));
        buttons->addWidget(cancel);
        buttons->addWidget(ok);
        column->addLayout(buttons);
        connect(cancel, &QPushButton::clicked, this, [this] { catClose(this, QVariant()); });
        connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
        // `catShowBody` gives the focus to the body, and this passes it on to the name box.
        setFocusProxy(_name);
    }

    // Checks the size of the chosen file before the crop dialog opens, then keeps the cropped JPEG
    // in `_bytes`. Nothing is uploaded here; that waits for `confirm`.
    void useFile(const QString &file)
    {
        if (!ShowcaseCategoryDialog::coverFileAccepted(QFileInfo(file).size())) {
            ViewUtil::showGlobalInfoBar({}, QStringLiteral("头像不能超过2M"));
            return;
        }
        QPointer<CatEditBody> self = this;
        CropImageDialog::Options options;
        options.file = file;
        CropImageDialog::open(this, options, [self](std::optional<QByteArray> jpeg) {
            // No value from the crop dialog leaves the picture picked before, or the stored cover,
            // as it is.
            if (!self || !jpeg)
                return;
            self->_bytes = *jpeg;
            catShowPicture(self->_square, self->_bytes, self->_address, 80);
        });
    }

    // Takes one of three ways to `_send`: without a cover when no picture was picked, with the
    // kept key when this picture was already uploaded, or after an upload that yields a new key.
    void confirm()
    {
        // The cover is put once: a press while it goes sends nothing. A second
        // press of the write itself joins the one on its way (the runner).
        if (_uploading)
            return;
        // Trimming serves only this check: a name of three spaces is refused, while other names go
        // on exactly as typed.
        if (_typed.trimmed().isEmpty()) {
            ViewUtil::showInfoBar(this, {}, QStringLiteral("请填写分类名称"));
            return;
        }
        const QString title = _typed;
        // The edit then carries no cover at all; the stored address is not sent back as if it were
        // a new one.
        if (_bytes.isEmpty() || !_controller) {
            _send({title, std::nullopt});
            return;
        }
        // Compares the bytes themselves, not just whether a key exists. If picture A was uploaded
        // and the write was then refused, a second press sends A's key at once; after picking
        // picture B the bytes differ and B is uploaded.
        if (_storedCover && _storedBytes == _bytes) {
            _send({title, _storedCover});
            return;
        }
        _uploading = true;
        QPointer<CatEditBody> self = this;
        // The title and the bytes are copied because the user can go on typing or pick another
        // picture during the upload. The key must be stored with the bytes it was made from, not
        // with whatever `_bytes` holds by then.
        const QByteArray bytes = _bytes;
        _controller->uploadCover(_bytes, [self, title, bytes](std::optional<QString> key) {
            // A failed put leaves the dialog open with its input.
            if (!self)
                return;
            // Cleared before the key is looked at, so that a failed upload lets the next press try
            // again.
            self->_uploading = false;
            if (!key)
                return;
            // Kept for a second try after a refusal: the same picture is not put again.
            self->_storedCover = key;
            self->_storedBytes = bytes;
            self->_send({title, key});
        });
    }

    // Sets the picked picture without the file and crop dialogs; the square is not redrawn.
    void setBytesForTest(const QByteArray &bytes) { _bytes = bytes; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == _square && event->type() == QEvent::MouseButtonRelease) {
            // Without a file dialog service the click is still consumed but has no effect.
            FileDialogs *dialogs = platform::fileDialogs();
            if (!dialogs)
                return true;
            OpenFilesOptions options;
            options.filters = {{QStringLiteral("JPEGs"), {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")}}};
            options.multiple = false;
            // The body can be closed while the file chooser is open, so the answer goes through a
            // guarded pointer.
            QPointer<CatEditBody> self = this;
            dialogs->openFiles(options, this, [self](const QStringList &paths) {
                if (self && !paths.isEmpty())
                    self->useFile(paths.first());
            });
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    // The dialog closes once the backend holds the write (done, or found
    // after a lost answer); otherwise the name and the cover stay as they
    // are, and a second press of an unsettled create looks first.
    void _send(ShowcaseCategoryDialog::CatEdit edit)
    {
        // With nobody to take the edit there is no write to wait for, so the dialog closes at
        // once.
        if (!_submit) {
            catClose(this, QVariant());
            return;
        }
        QPointer<CatEditBody> self = this;
        // The body may be gone when the write settles. `close` false keeps the dialog and its
        // input for another try.
        _submit(std::move(edit), [self](bool close) {
            if (self && close)
                catClose(self, QVariant());
        });
    }

    QPointer<ShowcaseCategoryController> _controller;
    Submit _submit;
    bool _uploading = false;
    // The key of the last upload that succeeded. It is always set together with `_storedBytes`,
    // the picture it belongs to.
    std::optional<QString> _storedCover;
    QByteArray _storedBytes;
    // The cover the category had when the dialog opened, empty for a new category or one without a
    // cover. It is used for display only.
    QString _address;
    QString _typed;
    // The cropped picture picked in this dialog. Empty means that none was picked, which `confirm`
    // and the cache's `ready` handler both rely on.
    QByteArray _bytes;
    QLineEdit *_name = nullptr;
    QLabel *_square = nullptr;
};

// The body of "新建二级分类" / "编辑二级分类".
class TagEditBody : public QWidget
{
public:
    // As in the category body, `tag` is read only during construction and null means a new one.
    // This body writes nothing itself: the name leaves as the dialog's result, and only a deletion
    // goes through `remove`.
    TagEditBody(const ShowcaseCategory &category, const ShowcaseTag *tag, std::function<void()> remove)
    {
        setObjectName(QStringLiteral("showcaseTagEdit"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(24, 16, 24, 20);
        column->setSpacing(10);
        auto *head = new QHBoxLayout;
        head->addWidget(Theme::label(QStringLiteral("一级分类：") + category.title, 14, Theme::secondaryText()));
        head->addStretch(1);
        if (tag && remove) {
            QPushButton *drop = catIconButton(QStringLiteral("\u2716"), QStringLiteral("showcaseTagRemove"));
            // The title is copied into the handler because the `tag` pointer need not outlive the
            // constructor.
            connect(drop, &QPushButton::clicked, this, [this, remove, title = tag->title] {
                QPointer<TagEditBody> self = this;
                ConfirmDialogOptions options;
                options.content = QLatin1Char('[') + title + QLatin1Char(']');
                // The edit dialog is closed with an invalid result, so its `done` gets no name and
                // no rename is sent along with the deletion. `remove` was captured on its own and
                // runs even when this body is already gone.
                options.callback = [self, remove] {
                    if (self)
                        catClose(self, QVariant());
                    remove();
                };
                ViewUtil::showConfirmDialog(this, QStringLiteral("确定要删除该二级分类吗？"), std::move(options));
            });
            head->addWidget(drop);
        }
        column->addLayout(head);
        auto *nameLabel = Theme::label(QStringLiteral("二级分类<span style='color:%1'> *</span>").arg(Theme::alert().name()));
        nameLabel->setTextFormat(Qt::RichText);
        column->addWidget(nameLabel);
        _name = new QLineEdit(tag ? tag->title : QString());
        _name->setObjectName(QStringLiteral("showcaseTagName"));
        _name->setPlaceholderText(QStringLiteral("输入二级分类名称"));
        _name->setMaxLength(20);
        DroppedChars::apply(_name);
        _name->setFixedHeight(36);
        _name->setStyleSheet(TextEntryPanel::boxStyle());
        column->addWidget(_name);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        QPushButton *cancel = TextEntryPanel::actionButton(QStringLiteral("取消"), false);
        QPushButton *ok = TextEntryPanel::actionButton(QStringLiteral("确定"), true);
        ok->setObjectName(QStringLiteral("showcaseTagConfirm"));
        buttons->addWidget(cancel);
        buttons->addWidget(ok);
        column->addLayout(buttons);
        connect(cancel, &QPushButton::clicked, this, [this] { catClose(this, QVariant()); });
        connect(ok, &QPushButton::clicked, this, [this] {
            if (_name->text().trimmed().isEmpty()) {
                ViewUtil::showInfoBar(this, {}, QStringLiteral("请填写二级分类名称"));
                return;
            }
            // A valid result, which is how `openEditTag` tells a confirmed name from a cancel.
            catClose(this, _name->text());
        });
        setFocusProxy(_name);
    }

private:
    QLineEdit *_name;
};

// Wraps a body in the common frame and shows it over `context`. `closed` receives whatever result
// the dialog is closed with.
DialogHandle catShowBody(QWidget *context, QWidget *body, const QString &title, std::function<void(const QVariant &)> closed)
{
    CommonDialogOptions frame;
    frame.title = title;
    frame.maxWidth = 420;
    // As wide as the frame allows, so the boxes show their placeholders.
    body->setMinimumWidth(int(frame.maxWidth));
    auto *dialog = new CommonDialog(body, frame);
    // Focus given to the frame runs on through the body to its name box, since each names the next
    // as its proxy.
    dialog->setFocusProxy(body);
    MyDialogOptions options;
    options.onClosed = std::move(closed);
    const DialogHandle handle = ViewUtil::showMyDialog(context, dialog, std::move(options));
    // Focus is moved only when the dialog was really shown.
    if (handle)
        body->setFocus(Qt::OtherFocusReason);
    return handle;
}

} // namespace

// Both sides are cut to whole thousands and the limit itself is refused. With a limit of
// 2,000,000, a file of 1,999,999 bytes gives 1999 < 2000 and passes, while 2,000,000 gives 2000
// and does not.
bool ShowcaseCategoryDialog::coverFileAccepted(qint64 bytes)
{
    return bytes / 1000 < ShowcaseCategoryController::coverLimitBytes / 1000;
}

namespace {

// At most 800 x 720, and short enough to stand whole in the window.
DialogHandle catShowList(QWidget *context, bool portfolio, std::function<void()> closed)
{
    CommonDialogOptions frame;
    // The list draws its own heading and close button.
    frame.showTitleBar = false;
    frame.maxWidth = 800;
    const QWidget *window = context ? context->window() : nullptr;
    // Leaves 80 of the window's height free within 400 to 720: a window 600 high gives 520, one
    // 1000 high gives 720, and one 450 high gives 400 rather than 370. Without a window it is 720.
    frame.maxHeight = window ? qBound(400, window->height() - 80, 720) : 720;
    frame.expandBody = true;
    MyDialogOptions options;
    // Set only when there is a callback, because the wrapper calls `closed` without asking and an
    // empty std::function throws when called.
    if (closed)
        options.onClosed = [closed = std::move(closed)](const QVariant &) { closed(); };
    return ViewUtil::showMyDialog(context, new CommonDialog(new ShowcaseCategoryDialog(portfolio), frame),
                                  std::move(options));
}

} // namespace

DialogHandle ShowcaseCategoryDialog::openCombo(QWidget *context, std::function<void()> closed)
{
    return catShowList(context, false, std::move(closed));
}

DialogHandle ShowcaseCategoryDialog::openPortfolio(QWidget *context, std::function<void()> closed)
{
    return catShowList(context, true, std::move(closed));
}

ShowcaseCategoryDialog::ShowcaseCategoryDialog(bool portfolio, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("showcaseCategoryDialog"));
    setMinimumSize(800, 360);
    // Only one of the two leases is filled. It is a member so that the plain `_controller` pointer
    // taken from it can be used as long as the dialog lives.
    if (portfolio) {
        _portLease = Registry::shared().leaseNew<PortfolioCategoryController>();
        _controller = _portLease.get();
    } else {
        _comboLease = Registry::shared().leaseNew<ComboCategoryController>();
        _controller = _comboLease.get();
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 18, 24, 18);
    column->setSpacing(14);
    auto *head = new QHBoxLayout;
    head->addWidget(Theme::label(QStringLiteral("编辑") + _controller->noun() + QStringLiteral("分类"), 18, Theme::text(), true));
    head->addSpacing(12);
    head->addWidget(Theme::label(QStringLiteral("拖动位置可改变分类展示顺序"), 12, Theme::disabledText()));
    head->addStretch(1);
    QPushButton *create = TextEntryPanel::actionButton(QStringLiteral("+ 新建分类"), true);
    create->setObjectName(QStringLiteral("showcaseCatCreate"));
    connect(create, &QPushButton::clicked, this, [this] { editCat(std::nullopt); });
    head->addWidget(create);
    QPushButton *close = catIconButton(QStringLiteral("\u2715"), QStringLiteral("showcaseCatClose"));
    connect(close, &QPushButton::clicked, this, [this] {
        // Opened through `catShowList`, this widget sits inside a CommonDialog, so the close
        // request names the parent; without a parent it names the widget itself.
        if (OverlayHost *host = OverlayHost::of(this))
            host->closeDialog(parentWidget() ? parentWidget() : this, QVariant());
    });
    head->addWidget(close);
    column->addLayout(head);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(Theme::transparentScrollStyle());
    _body = new QWidget;
    _body->setObjectName(QStringLiteral("showcaseCatBody"));
    _rows = new QVBoxLayout(_body);
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(8);
    scroll->setWidget(_body);
    column->addWidget(scroll, 1);
    connect(_controller, &ShowcaseCategoryController::changed, this, &ShowcaseCategoryDialog::_sync);
    // A cover that arrives rebuilds the rows as well, which makes each row ask the cache for its
    // picture again.
    connect(&ProjectCoverCache::shared(), &ProjectCoverCache::ready, this, &ShowcaseCategoryDialog::_sync);
    // Shows the state the controller is in already, without waiting for a first signal.
    _sync();
}

ShowcaseCategoryDialog::~ShowcaseCategoryDialog() = default;

// Rebuilds the whole list as one of three views: the ring while loading, a note when there are no
// categories, or one widget per row.
void ShowcaseCategoryDialog::_sync()
{
    // The pressed row or chip is about to go. Forgetting it also ends a drag under way: its
    // release no longer matches and is ignored, so no old index reaches the controller.
    _pressed = nullptr;
    // The rows end later because a rebuild can be set off from a handler of one of their own
    // buttons, which must still exist when that handler returns.
    clearLayout(_rows, WidgetLifetime::endsLater);
    if (_controller->isLoading()) {
        _rows->addWidget(new ProgressRing(32), 0, Qt::AlignCenter);
        return;
    }
    if (_controller->rows().isEmpty()) {
        QLabel *empty = Theme::label(QStringLiteral("尚未创建分类"), 14, Theme::secondaryText());
        empty->setObjectName(QStringLiteral("showcaseCatEmpty"));
        _rows->addWidget(empty, 0, Qt::AlignCenter);
        return;
    }
    const QList<ShowcaseCategoryRow> &rows = _controller->rows();
    for (int i = 0; i < rows.size(); ++i)
        _rows->addWidget(_row(i, rows[i]));
    // Takes the spare height, so that a short list stays at the top.
    _rows->addStretch(1);
}

// Builds one row. `index` goes into the row's property, its chips and its button handlers, and
// holds only until the next `_sync` builds the rows anew.
QWidget *ShowcaseCategoryDialog::_row(int index, const ShowcaseCategoryRow &data)
{
    auto *row = new QFrame;
    row->setObjectName(QStringLiteral("showcaseCatRow"));
    row->setProperty("rowIndex", index);
    row->setAttribute(Qt::WA_Hover);
    row->setCursor(Qt::PointingHandCursor);
    row->setStyleSheet(QStringLiteral("#showcaseCatRow { %1 } #showcaseCatRow:hover { background: #303036; }")
                           .arg(Theme::fillStyle(Theme::rowGround(), 8)));
    // Clicks and drags on the row are handled in `eventFilter`, as a QFrame has no signals for
    // them.
    row->installEventFilter(this);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(12, 10, 12, 10);
    line->setSpacing(12);
    auto *cover = new QLabel;
    cover->setFixedSize(60, 60);
    cover->setAlignment(Qt::AlignCenter);
    cover->setStyleSheet(Theme::fillStyle(Theme::panelGround(), 6) + Theme::textStyle(Theme::controlGrey(), 22));
    // Lets the mouse through to the row, so that a press on the cover counts as one on the row.
    // The title and the count do the same; the chips do not, since they are clicked and dragged
    // themselves.
    cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    catShowPicture(cover, {}, data.category.cover.value_or(QString()), 60);
    line->addWidget(cover);
    QLabel *title = Theme::label(data.category.title, 15, Theme::text(), true);
    title->setFixedWidth(140);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Shortened only now, because the label's own font metrics are needed. The 140 has to match
    // the fixed width above.
    title->setText(title->fontMetrics().elidedText(data.category.title, Qt::ElideRight, 140));
    line->addWidget(title);
    auto *tagBox = new QWidget;
    if (!data.tags.isEmpty()) {
        auto *divider = new QFrame;
        divider->setFixedSize(1, 40);
        divider->setStyleSheet(Theme::fillStyle(Theme::chipGround()));
        line->addWidget(divider);
        auto *flow = new FlowLayout(8, 8, tagBox);
        flow->setContentsMargins(0, 0, 0, 0);
        for (int t = 0; t < data.tags.size(); ++t) {
            auto *chip = new QLabel(data.tags[t].title);
            chip->setObjectName(QStringLiteral("showcaseTagChip"));
            // A chip carries both indexes: `eventFilter` needs the row to open the right category
            // and to refuse a drop on a chip of another row.
            chip->setProperty("rowIndex", index);
            chip->setProperty("tagIndex", t);
            chip->setFont(Theme::font(12));
            chip->setAttribute(Qt::WA_Hover);
            chip->setStyleSheet(QStringLiteral("#showcaseTagChip { %1 %2 padding: 2px 10px; }"
                                               " #showcaseTagChip:hover { background: #4a4a52; }")
                                    .arg(Theme::fillStyle(Theme::chipGround(), 10), Theme::textStyle(Theme::text())));
            chip->installEventFilter(this);
            flow->addWidget(chip);
        }
    }
    // Added even when there are no tags: its stretch is what pushes the count and the buttons to
    // the right edge.
    line->addWidget(tagBox, 1, Qt::AlignVCenter);
    QLabel *count = Theme::label(QString::number(data.category.count) + _controller->noun(), 13, Theme::secondaryText());
    count->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(count);
    QPushButton *edit = catIconButton(QStringLiteral("\u270E"), QStringLiteral("showcaseCatEditButton"));
    // The button takes its own mouse press, so the row below does not open the editor a second
    // time.
    connect(edit, &QPushButton::clicked, this, [this, index] { editCat(index); });
    QPushButton *add = catIconButton(QStringLiteral("\u002B"), QStringLiteral("showcaseCatAddTag"));
    connect(add, &QPushButton::clicked, this, [this, index] { editTag(index, std::nullopt); });
    QPushButton *drop = catIconButton(QStringLiteral("\u2716"), QStringLiteral("showcaseCatRemove"));
    connect(drop, &QPushButton::clicked, this, [this, index] { confirmRemove(index); });
    line->addWidget(edit);
    line->addWidget(add);
    line->addWidget(drop);
    return row;
}

// Handles the mouse for rows and chips, told apart by object name. A press is remembered, a move
// may turn it into a drag, and the release either opens an editor or looks for the place to drop.
bool ShowcaseCategoryDialog::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    const bool chip = widget && widget->objectName() == QLatin1String("showcaseTagChip");
    if (!widget || (!chip && widget->objectName() != QLatin1String("showcaseCatRow")))
        return QWidget::eventFilter(watched, event);
    // Cast before the type is known, so `mouse` may be read only in the three mouse cases below.
    auto *mouse = static_cast<QMouseEvent *>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton) {
            _pressed = widget;
            // Global positions are used throughout, because a drag leaves the widget it started
            // on.
            _pressPos = mouse->globalPosition().toPoint();
            _dragging = false;
        }
        // Consumed, so that a press on a chip does not travel on to the row that holds it.
        return true;
    case QEvent::MouseMove:
        // A small tremble still counts as a click: a move by (2, 1) adds up to 3 and is ignored,
        // one by (2, 2) reaches 4 and starts a drag. Once started, it stays a drag even if the
        // pointer comes back.
        if (_pressed == widget && (mouse->globalPosition().toPoint() - _pressPos).manhattanLength() >= 4)
            _dragging = true;
        return true;
    case QEvent::MouseButtonRelease: {
        // Passes over other buttons and a press that `_sync` has forgotten in the meantime.
        if (_pressed != widget || mouse->button() != Qt::LeftButton)
            return true;
        const int row = widget->property("rowIndex").toInt();
        const QPoint at = mouse->globalPosition().toPoint();
        _pressed = nullptr;
        if (!_dragging) {
            if (chip)
                editTag(row, widget->property("tagIndex").toInt());
            else
                editCat(row);
            return true;
        }
        // The place under the pointer: a row of the list, or a chip of the
        // same row.
        const QString kind = chip ? QStringLiteral("showcaseTagChip") : QStringLiteral("showcaseCatRow");
        // Qt sends the release to the widget that was pressed, not to the one under the pointer,
        // so the target has to be searched for by position.
        for (QWidget *other : _body->findChildren<QWidget *>(kind)) {
            // The visibility check also leaves out rows of an earlier build that are hidden and
            // still wait for their deletion.
            if (other == widget || !other->isVisible() || !other->rect().contains(other->mapFromGlobal(at)))
                continue;
            // A chip of another row is found but takes no drop, so tags never move between
            // categories here.
            if (chip && other->property("rowIndex").toInt() == row)
                dropTag(row, widget->property("tagIndex").toInt(), other->property("tagIndex").toInt());
            else if (!chip)
                dropRow(row, other->property("rowIndex").toInt());
            break;
        }
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void ShowcaseCategoryDialog::dropRow(int from, int to)
{
    // Queued, so that a rebuild set off by the reorder cannot clear the rows while `eventFilter`
    // still walks them. The controller is also the context object: if it is destroyed first, Qt
    // drops the call and the plain pointer is not used.
    QMetaObject::invokeMethod(_controller, [c = _controller, from, to] { c->reorder(from, to); }, Qt::QueuedConnection);
}

void ShowcaseCategoryDialog::dropTag(int row, int from, int to)
{
    // Queued for the same reason as in `dropRow`. `from` and `to` are tag places within the one
    // row.
    QMetaObject::invokeMethod(_controller, [c = _controller, row, from, to] { c->reorderTag(row, from, to); },
                              Qt::QueuedConnection);
}

// Without a row, or with one that is not in the list, `category` stays empty and the dialog opens
// for a new category.
void ShowcaseCategoryDialog::editCat(std::optional<int> row)
{
    const QList<ShowcaseCategoryRow> &rows = _controller->rows();
    std::optional<ShowcaseCategory> category;
    // A copy, because the list can change while the dialog is open. The write goes to the id that
    // was opened, even if that category stands in another row by then.
    if (row && *row >= 0 && *row < rows.size())
        category = rows[*row].category;
    QPointer<ShowcaseCategoryController> controller = _controller;
    openEditCat(this, _controller, category ? &*category : nullptr,
                [controller, category](CatEdit edit, std::function<void(bool close)> settled) {
                    // With the controller gone nothing can be written, so the dialog is told to
                    // stay open.
                    if (!controller) {
                        settled(false);
                        return;
                    }
                    // Turns the ending of the write into the dialog's close flag: `carriedOut`
                    // decides whether the dialog closes or keeps its input.
                    const auto written = [settled](WriteEnding ending) { settled(carriedOut(ending)); };
                    if (category)
                        controller->updateCat(category->id, edit.title, edit.cover, written);
                    else
                        controller->createCat(edit.title, edit.cover, written);
                });
}

// Opens the tag dialog for one category. An index without a tag opens it for a new tag, while an
// unknown row opens nothing, since a tag needs its category.
void ShowcaseCategoryDialog::editTag(int row, std::optional<int> tag)
{
    const QList<ShowcaseCategoryRow> &rows = _controller->rows();
    if (row < 0 || row >= rows.size())
        return;
    const ShowcaseCategory category = rows[row].category;
    std::optional<ShowcaseTag> edited;
    if (tag && *tag >= 0 && *tag < rows[row].tags.size())
        edited = rows[row].tags[*tag];
    QPointer<ShowcaseCategoryController> controller = _controller;
    // Stays empty for a new tag, and `TagEditBody` then shows no delete button.
    std::function<void()> remove;
    if (edited)
        remove = [controller, id = edited->id] {
            if (controller)
                controller->removeTag(id);
        };
    openEditTag(this, category, edited ? &*edited : nullptr,
                [controller, category, edited](std::optional<QString> name) {
                    // No name means that the dialog was cancelled or closed by a deletion, so
                    // there is nothing to write. The dialog is already closing at this point and
                    // does not wait for the outcome, unlike the category dialog.
                    if (!controller || !name)
                        return;
                    if (edited)
                        controller->updateTag(edited->id, *name);
                    else
                        controller->createTag(category.id, *name);
                },
                remove);
}

void ShowcaseCategoryDialog::confirmRemove(int row)
{
    const QList<ShowcaseCategoryRow> &rows = _controller->rows();
    if (row < 0 || row >= rows.size())
        return;
    // Copied before the question is asked. The callback holds the id, not the row, so a reorder
    // while the question is open cannot turn the deletion on another category.
    const ShowcaseCategory category = rows[row].category;
    QPointer<ShowcaseCategoryController> controller = _controller;
    ConfirmDialogOptions options;
    options.content = QStringLiteral("确认删除后，") + _controller->noun() + QStringLiteral("中将不再展示“") + category.title
                      + QStringLiteral("”类别");
    options.callback = [controller, id = category.id] {
        if (controller)
            controller->remove(id);
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定删除该分类吗？"), std::move(options));
}

DialogHandle ShowcaseCategoryDialog::openEditCat(
    QWidget *context, ShowcaseCategoryController *controller, const ShowcaseCategory *category,
    std::function<void(CatEdit, std::function<void(bool close)> settled)> done)
{
    // `done` gets the edit together with a `settled` function and has to call it: true closes the
    // dialog, false leaves it open. The close callback below is empty because the edit does not
    // travel as the dialog's result.
    auto *body = new CatEditBody(controller, category, std::move(done));
    return catShowBody(context, body, category ? QStringLiteral("编辑分类") : QStringLiteral("新建分类"),
                       [](const QVariant &) {});
}

DialogHandle ShowcaseCategoryDialog::openEditTag(QWidget *context, const ShowcaseCategory &category,
                                                 const ShowcaseTag *tag,
                                                 std::function<void(std::optional<QString> name)> done,
                                                 std::function<void()> remove)
{
    auto *body = new TagEditBody(category, tag, std::move(remove));
    return catShowBody(context, body, tag ? QStringLiteral("编辑二级分类") : QStringLiteral("新建二级分类"),
                       [done](const QVariant &result) {
                           // Validity decides, not the text: a confirmed name arrives as a valid
                           // string, while cancel and delete both close with an invalid value and
                           // become no name.
                           if (done)
                               done(result.isValid() ? std::optional<QString>(result.toString()) : std::nullopt);
                       });
}

} // namespace vantrel
