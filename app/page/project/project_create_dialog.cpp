#include "page/project/project_create_dialog.h"

#include "constants/my_strings.h"
#include "iconfont/icon_font.h"
#include "model/json_reader.h"
#include "model/project_group_tag_event_type.h"
#include "page/project/project_group_tag_edit_dialog.h"
#include "widget/project_group_tag_item.h"
#include "platform/key_value_store.h"
#include "service/project_group_tag_service.h"
#include "service/project_setting_service.h"
#include "utils/clock.h"
#include "widget/clear_layout.h"
#include "widget/common_dialog.h"
#include "widget/dialog_panel.h"
#include "widget/flow_layout.h"
#include "widget/flyout/flyout.h"
#include "widget/text_entry_panel.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEasingCurve>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace vantrel {

namespace {

constexpr int kCreateWidth = 450;
constexpr int kCreateLabelWidth = 92;
constexpr int kCreateSuggestionRow = 34;
constexpr int kCreateSuggestionRows = 5;
constexpr int kCreatePickerHeight = 300;
constexpr int kCreateCommonCount = 5;
constexpr int kCreateScrollBackMs = 300;
constexpr int kCreateReopenMs = 100;

QString createAccent() { return Theme::accent().name(); }

QLabel *createRowLabel(const QString &text, bool required = false)
{
    QString html = text.toHtmlEscaped();
    if (required)
        html += QStringLiteral("<span style=\"color:%1\"> *</span>").arg(Theme::error().name());
    QLabel *label = Theme::label(html, 14, Theme::secondaryText());
    label->setTextFormat(Qt::RichText);
    label->setFixedWidth(kCreateLabelWidth);
    label->setMinimumHeight(36);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// Drops every character of the set as it is typed or pasted, keeping the
// cursor where the user left it.
void dropTypedCharacters(QLineEdit *box, const QRegularExpression &refused)
{
    QObject::connect(box, &QLineEdit::textEdited, box, [box, refused](const QString &text) {
        QString kept = text;
        kept.remove(refused);
        if (kept == text)
            return;
        const int cursor = box->cursorPosition();
        const int droppedBeforeCursor = QString(text.left(cursor)).remove(refused).size();
        box->setText(kept);
        box->setCursorPosition(droppedBeforeCursor);
    });
}

// A common name goes into a ","-joined store entry, so it never holds a ","
// (it would come back as two), nor the characters name boxes refuse.
const QRegularExpression &commonTitleRefused()
{
    static const QRegularExpression pattern(QStringLiteral("(,)|(%1)").arg(MyStrings::namePattern().pattern()));
    return pattern;
}

// "添加常用项目名称": one box for a new common name; closes with the text
// as typed, or with nothing.
class CommonTitleDialogBody : public TextEntryPanel
{
public:
    CommonTitleDialogBody() : TextEntryPanel(QStringLiteral("输入常用项目名称"), 20)
    {
        setObjectName(QStringLiteral("commonTitleDialog"));
        dropTypedCharacters(box(), commonTitleRefused());
        QObject::connect(this, &TextEntryPanel::cancelPressed, this, [this] { _finish(false); });
        QObject::connect(this, &TextEntryPanel::confirmPressed, this, [this] { _finish(true); });
    }

private:
    void _finish(bool confirmed)
    {
        if (OverlayHost *host = OverlayHost::of(this))
            host->closeDialog(this, confirmed ? QVariant(box()->text()) : QVariant());
    }
};

// One entry of the drop-down of common names.
class SuggestionRow : public QWidget
{
public:
    SuggestionRow(const QString &text, bool removable, std::function<void()> onChoose, std::function<void()> onRemove)
        : _onChoose(std::move(onChoose))
    {
        setObjectName(QStringLiteral("suggestionRow"));
        setProperty("entry", text);
        setFixedHeight(kCreateSuggestionRow);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 6, 0);
        auto *label = new QLabel(text);
        label->setFont(Theme::font(14));
        const bool add = text == ProjectCreateDialog::addEntry();
        label->setStyleSheet(QStringLiteral("color: %1;").arg(add ? createAccent() : QStringLiteral("white")));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(label, 1);
        if (removable) {
            auto *remove = new QPushButton;
            remove->setObjectName(QStringLiteral("removeSuggestion"));
            remove->setIcon(IconFont::icon(IconNames::guanbi, 10, Theme::text().name()));
            remove->setFixedSize(22, 22);
            remove->setFocusPolicy(Qt::NoFocus);
            remove->setCursor(Qt::PointingHandCursor);
            remove->setStyleSheet(QStringLiteral("QPushButton { background: transparent; padding: 0; } QPushButton:hover { %1 }")
                                      .arg(Theme::fillStyle(Theme::whiteAt(0.12))));
            QObject::connect(remove, &QPushButton::clicked, this, [onRemove = std::move(onRemove)] { onRemove(); });
            row->addWidget(remove);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!underMouse())
            return;
        QPainter p(this);
        p.fillRect(rect(), QColor(255, 255, 255, 20));
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            const auto choose = _onChoose;
            choose();
            return;
        }
        QWidget::mouseReleaseEvent(event);
    }

private:
    std::function<void()> _onChoose;
};

// A pressable row of a flyout list (the preset list, the picker's foot).
class CreateListRow : public QAbstractButton
{
public:
    explicit CreateListRow(QWidget *content, int height = 36)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
        setFixedHeight(height);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 12, 0);
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!underMouse() && !isChecked())
            return;
        QPainter p(this);
        p.fillRect(rect(), QColor(255, 255, 255, isChecked() ? 26 : 20));
    }
};

// The raised surface under a flyout's content.
class CreateFlyoutPanel : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        DialogPanel::paintFlyoutSurface(p, QRectF(rect()));
    }
    // A press on the panel is not one beside it.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
};

QString presetHtml(const ProjectSetting &preset)
{
    return QStringLiteral("%1（可选<span style=\"color:%2\">%3</span>张）")
        .arg(preset.title.toHtmlEscaped(), createAccent(), QString::number(preset.basicServiceNum.value_or(0)));
}

// The "yyyy.MM.dd" of a day, and the "MM.dd" a plan adds to its name.
QString planTitle(const Plan &plan)
{
    if (!plan.time)
        return plan.name;
    return plan.name + QLatin1Char('_') + QDateTime::fromMSecsSinceEpoch(*plan.time).toString(QStringLiteral("MM.dd"));
}

int storedKind()
{
    KeyValueStore *store = KeyValueStore::shared();
    const auto value = store ? store->value(StoredKeys::createProjectType) : nlohmann::ordered_json();
    return int(JsonReader::wholeNumberIn(value, 1, 3).value_or(1));
}

QStringList storedCommonTitles()
{
    KeyValueStore *store = KeyValueStore::shared();
    QStringList titles;
    const QString joined = store ? store->stringValue(StoredKeys::commonProjectTitles) : QString();
    for (const QString &entry : joined.split(QLatin1Char(','))) {
        if (!entry.trimmed().isEmpty())
            titles << entry;
    }
    if (titles.isEmpty())
        titles = {ProjectCreateDialog::dateEntry(), ProjectCreateDialog::addEntry()};
    return titles;
}

QString kindName(int type)
{
    switch (type) {
    case 1:
        return QStringLiteral("标准选片");
    case 2:
        return QStringLiteral("团体选片");
    default:
        return QStringLiteral("极速选片");
    }
}

} // namespace

// ---- opening ----------------------------------------------------------------

DialogHandle ProjectCreateDialog::open(QWidget *context, const ProjectCreateOptions &options,
                                       std::function<void(const QVariant &result)> onClosed)
{
    auto *body = new ProjectCreateDialog(options);
    CommonDialogOptions frame;
    frame.title = body->heading();
    frame.maxWidth = kCreateWidth;
    frame.maxHeight = 720;
    auto *dialog = new CommonDialog(body, frame);
    dialog->setObjectName(QStringLiteral("projectCreateDialog"));
    QPointer<ProjectCreateDialog> self(body);
    MyDialogOptions route;
    route.onClosed = [self, onClosed = std::move(onClosed)](const QVariant &result) {
        // The listener goes with the dialog, before anyone hears the result.
        if (self && self->_listener) {
            bus().off(self->_listener);
            self->_listener = 0;
        }
        if (onClosed)
            onClosed(result);
    };
    // The keyboard goes to the body, where Enter confirms.
    dialog->setFocusProxy(body);
    const DialogHandle handle = ViewUtil::showMyDialog(context, dialog, std::move(route));
    if (handle && self) {
        self->setFocus(Qt::OtherFocusReason);
        self->_start();
    }
    return handle;
}

ProjectCreateDialog::ProjectCreateDialog(const ProjectCreateOptions &options, QWidget *parent)
    : QWidget(parent), _options(options)
{
    setObjectName(QStringLiteral("projectCreateBody"));
    setFocusPolicy(Qt::StrongFocus);
    setFixedWidth(kCreateWidth);

    _type = _options.type ? *_options.type : storedKind();
    if (!_options.type && _type == 2 && _options.plan)
        _type = 1;
    _memberMode = _type == 1 && _options.projectGroup.has_value();
    _commonTitles = storedCommonTitles();
    if (!_options.projectGroup && _options.tagId > 0)
        _chosen << _options.tagId;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);
    column->addWidget(_nameRow());
    column->addWidget(_presetRow());
    column->addWidget(_tagRow());
    column->addWidget(_kindRow());
    _suggestionRoom = new QWidget(this);
    _suggestionRoom->setObjectName(QStringLiteral("suggestionRoom"));
    _suggestionRoom->hide();
    column->addWidget(_suggestionRoom);
    column->addSpacing(6);
    column->addWidget(_buttons());

    if (_options.plan)
        _nameBox->setText(planTitle(*_options.plan));
    _redrawPresets();
    _redrawTags();
}

ProjectCreateDialog::~ProjectCreateDialog()
{
    if (_listener)
        bus().off(_listener);
    if (_picker)
        _picker->requestClose();
    if (_presetMenu)
        _presetMenu->requestClose();
}

QString ProjectCreateDialog::heading() const
{
    if (_options.projectGroup)
        return QStringLiteral("创建子项目");
    if (!_options.type)
        return QStringLiteral("创建选片项目");
    const int type = *_options.type;
    return QStringLiteral("创建") + (type == 1 ? QStringLiteral("标准") : type == 2 ? QStringLiteral("团体")
                                                                                : QStringLiteral("极速"))
           + QStringLiteral("选片项目");
}

void ProjectCreateDialog::_start()
{
    if (!_memberMode)
        _loadPresets();
    if (!_options.projectGroup)
        _loadTags();
    QPointer<ProjectCreateDialog> self(this);
    _listener = bus().on(
        ProjectGroupTagEventType::created,
        [self](const QVariant &argument) {
            if (self)
                self->_onCreated(argument);
        },
        this);
}

void ProjectCreateDialog::_loadPresets()
{
    ProjectSettingService().getSettingList(this, [this](QList<ProjectSetting> presets, const CallStatus &) {
        _presets = std::move(presets);
        _presetId.reset();
        for (const ProjectSetting &preset : _presets) {
            if (preset.isDefault > 0) {
                _presetId = preset.id;
                break;
            }
        }
        // A single preset is the only choice there is, default or not.
        if (!_presetId && _presets.size() == 1)
            _presetId = _presets.first().id;
        _redrawPresets();
    });
}

void ProjectCreateDialog::_loadTags(std::function<void()> then)
{
    const int generation = ++_tagGeneration;
    ProjectGroupTagService().getListForUse(this, [this, generation, then = std::move(then)](
                                                      QList<ProjectGroupTag> tags, const CallStatus &) {
        if (generation != _tagGeneration)
            return;
        _tags = std::move(tags);
        // A chosen id the list does not offer has no chip: it is dropped.
        QList<qint64> kept;
        for (qint64 id : std::as_const(_chosen)) {
            if (std::any_of(_tags.cbegin(), _tags.cend(), [id](const ProjectGroupTag &t) { return t.id == id; }))
                kept << id;
        }
        _chosen = kept;
        if (then)
            then();
        _redrawTags();
    });
}

void ProjectCreateDialog::_onCreated(const QVariant &argument)
{
    if (_options.projectGroup || !argument.canConvert<ProjectGroupTag>())
        return;
    const ProjectGroupTag created = argument.value<ProjectGroupTag>();
    _loadTags([this, created] {
        if (!_chosen.contains(created.id))
            _chosen.prepend(created.id);
        _scrollChosenToStart();
    });
}

// ---- the name box and its common names ---------------------------------------

QWidget *ProjectCreateDialog::_nameRow()
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    const bool member = _options.projectGroup.has_value();
    row->addWidget(createRowLabel(member ? QStringLiteral("子项目名称") : QStringLiteral("项目名称"), true));
    _nameBox = new QLineEdit;
    _nameBox->setObjectName(QStringLiteral("nameBox"));
    _nameBox->setPlaceholderText(member ? QStringLiteral("输入子项目名称") : QStringLiteral("输入项目名称"));
    _nameBox->setFixedHeight(36);
    _nameBox->setFont(Theme::font(14));
    _nameBox->setStyleSheet(TextEntryPanel::boxStyle());
    _nameBox->installEventFilter(this);
    // A member's name follows the rules of its group's other names (the
    // rename's characters, and no "," that batch creation splits on).
    if (member)
        dropTypedCharacters(_nameBox, commonTitleRefused());
    row->addWidget(_nameBox, 1);
    connect(_nameBox, &QLineEdit::textEdited, this, [this] { _openSuggestions(); });

    // The drop-down floats over the rows below, inside the dialog; a press on
    // it leaves the focus in the name box.
    _suggestions = new QFrame(this);
    _suggestions->setObjectName(QStringLiteral("suggestionList"));
    _suggestions->setFocusPolicy(Qt::ClickFocus);
    _suggestions->setFocusProxy(_nameBox);
    _suggestions->setStyleSheet(QStringLiteral("#suggestionList { background: #333337; border-radius: 4px; }"));
    auto *scroll = new QScrollArea(_suggestions);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    scroll->setFocusPolicy(Qt::NoFocus);
    auto *list = new QWidget;
    _suggestionColumn = new QVBoxLayout(list);
    _suggestionColumn->setContentsMargins(0, 4, 0, 4);
    _suggestionColumn->setSpacing(0);
    scroll->setWidget(list);
    auto *frameColumn = new QVBoxLayout(_suggestions);
    frameColumn->setContentsMargins(0, 0, 0, 0);
    frameColumn->addWidget(scroll);
    _suggestions->hide();
    return box;
}

QStringList ProjectCreateDialog::shownSuggestions() const
{
    return isSuggestionListOpen() ? _shown : QStringList();
}

bool ProjectCreateDialog::isSuggestionListOpen() const
{
    return _suggestions && !_suggestions->isHidden();
}

void ProjectCreateDialog::_openSuggestions()
{
    const QString typed = _nameBox->text().trimmed();
    _shown.clear();
    for (const QString &title : std::as_const(_commonTitles)) {
        if (typed.isEmpty() || title.contains(typed, Qt::CaseInsensitive))
            _shown << title;
    }
    clearLayout(_suggestionColumn, WidgetLifetime::endsLater);
    if (_shown.isEmpty()) {
        _suggestions->hide();
        return;
    }
    QPointer<ProjectCreateDialog> self(this);
    for (const QString &entry : std::as_const(_shown)) {
        const bool fixed = entry == dateEntry() || entry == addEntry();
        _suggestionColumn->addWidget(new SuggestionRow(
            entry, !fixed,
            [self, entry] {
                if (self)
                    self->chooseSuggestion(entry);
            },
            [self, entry] {
                if (self)
                    self->askRemoveSuggestion(entry);
            }));
    }
    const int rows = int(qMin<qsizetype>(_shown.size(), kCreateSuggestionRows));
    const int wanted = rows * kCreateSuggestionRow + 8;
    _makeSuggestionRoom(wanted);
    const QRect box(_nameBox->mapTo(this, QPoint(0, 0)), _nameBox->size());
    const int buttonsTop = _confirmButton ? _confirmButton->mapTo(this, QPoint(0, 0)).y() - 6 : height() - 6;
    const int room = qMax(kCreateSuggestionRow + 8, buttonsTop - box.bottom() - 4);
    _suggestions->setGeometry(box.left(), box.bottom() + 4, box.width(), qMin(wanted, room));
    _suggestions->show();
    _suggestions->raise();
}

void ProjectCreateDialog::_closeSuggestions()
{
    if (_suggestions)
        _suggestions->hide();
    if (_suggestionRoom && !_suggestionRoom->isHidden()) {
        _suggestionRoom->hide();
        _relayout();
    }
}

void ProjectCreateDialog::_makeSuggestionRoom(int wanted)
{
    if (!_confirmButton || !_suggestionRoom)
        return;
    layout()->activate();
    const int below = _nameBox->mapTo(this, QPoint(0, _nameBox->height())).y();
    const int free = _confirmButton->mapTo(this, QPoint(0, 0)).y() - 10 - below
                     - (_suggestionRoom->isHidden() ? 0 : _suggestionRoom->height());
    const int extra = wanted - free;
    if (extra <= 0) {
        if (!_suggestionRoom->isHidden()) {
            _suggestionRoom->hide();
            _relayout();
        }
        return;
    }
    _suggestionRoom->setFixedHeight(extra);
    _suggestionRoom->show();
    _relayout();
}

void ProjectCreateDialog::_relayout()
{
    // The dialog frame around the body grows and shrinks with it.
    layout()->activate();
    adjustSize();
    for (QWidget *w = parentWidget(); w && !w->isWindow() && !qobject_cast<OverlayHost *>(w); w = w->parentWidget()) {
        if (w->layout())
            w->layout()->activate();
        w->adjustSize();
    }
}

void ProjectCreateDialog::chooseSuggestion(const QString &entry)
{
    if (entry == addEntry()) {
        _closeSuggestions();
        _addCommonTitle();
        return;
    }
    if (entry == dateEntry())
        _nameBox->setText(Clock::now().toString(QStringLiteral("yyyy.MM.dd")));
    else
        _nameBox->setText(entry);
    _closeSuggestions();
}

void ProjectCreateDialog::_addCommonTitle()
{
    QPointer<ProjectCreateDialog> self(this);
    auto *body = new CommonTitleDialogBody;
    CommonDialogOptions frame;
    frame.title = QStringLiteral("添加常用项目名称");
    frame.maxWidth = 368;
    MyDialogOptions route;
    route.onClosed = [self](const QVariant &result) {
        if (!self)
            return;
        const QString title = result.toString().trimmed();
        if (!title.isEmpty()) {
            self->_commonTitles.prepend(title);
            self->_storeCommonTitles();
        }
        self->_nameBox->setFocus(Qt::OtherFocusReason);
        // The focus may already sit in the box (a test, a second window).
        if (self->_nameBox->hasFocus())
            self->_openSuggestions();
    };
    QLineEdit *box = body->box();
    if (ViewUtil::showMyDialog(this, new CommonDialog(body, frame), std::move(route)))
        box->setFocus(Qt::OtherFocusReason);
}

void ProjectCreateDialog::askRemoveSuggestion(const QString &entry)
{
    if (entry == dateEntry() || entry == addEntry())
        return;
    QPointer<ProjectCreateDialog> self(this);
    ConfirmDialogOptions confirm;
    confirm.content = QStringLiteral("[") + entry + QStringLiteral("]");
    confirm.callback = [self, entry] {
        if (!self)
            return;
        const qsizetype at = self->_commonTitles.indexOf(entry);
        if (at >= 0)
            self->_commonTitles.removeAt(at);
        self->_storeCommonTitles();
        self->_closeSuggestions();
        QTimer::singleShot(kCreateReopenMs, self.data(), [self] {
            self->_nameBox->setFocus(Qt::OtherFocusReason);
            self->_openSuggestions();
        });
    };
    _closeSuggestions();
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定删除该常用名称吗？"), std::move(confirm));
}

void ProjectCreateDialog::_storeCommonTitles()
{
    if (KeyValueStore *store = KeyValueStore::shared()) {
        store->setValue(StoredKeys::commonProjectTitles, _commonTitles.join(QLatin1Char(',')).toStdString());
        store->save();
    }
}

// ---- presets -----------------------------------------------------------------

QWidget *ProjectCreateDialog::_presetRow()
{
    _presetBox = new QWidget;
    auto *row = new QHBoxLayout(_presetBox);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(createRowLabel(QStringLiteral("选片预设")));
    _presetButton = new QPushButton;
    _presetButton->setObjectName(QStringLiteral("presetButton"));
    _presetButton->setFixedHeight(36);
    _presetButton->setCursor(Qt::PointingHandCursor);
    _presetButton->setFocusPolicy(Qt::NoFocus);
    _presetButton->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0; }"));
    auto *inner = new QHBoxLayout(_presetButton);
    inner->setContentsMargins(10, 0, 10, 0);
    _presetText = new QLabel;
    _presetText->setTextFormat(Qt::RichText);
    _presetText->setFont(Theme::font(14));
    _presetText->setAttribute(Qt::WA_TransparentForMouseEvents);
    inner->addWidget(_presetText, 1);
    auto *chevron = new QLabel(QStringLiteral("▾"));
    chevron->setStyleSheet(Theme::textStyle(Theme::faintText()));
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    inner->addWidget(chevron);
    connect(_presetButton, &QPushButton::clicked, this, &ProjectCreateDialog::openPresetMenu);
    row->addWidget(_presetButton, 1);
    return _presetBox;
}

bool ProjectCreateDialog::isPresetRowShown() const
{
    return !_presetBox->isHidden();
}

void ProjectCreateDialog::_redrawPresets()
{
    _presetBox->setVisible(!_memberMode && _presets.size() >= 2);
    const auto chosen = std::find_if(_presets.cbegin(), _presets.cend(),
                                     [this](const ProjectSetting &p) { return _presetId && p.id == *_presetId; });
    _presetText->setText(chosen != _presets.cend()
                             ? presetHtml(*chosen)
                             : QStringLiteral("<span style=\"color:rgba(255,255,255,0.4)\">请选择选片预设</span>"));
}

void ProjectCreateDialog::choosePreset(qint64 id)
{
    if (!std::any_of(_presets.cbegin(), _presets.cend(), [id](const ProjectSetting &p) { return p.id == id; }))
        return;
    _presetId = id;
    _redrawPresets();
    if (_presetMenu)
        _presetMenu->requestClose();
}

void ProjectCreateDialog::openPresetMenu()
{
    if (_presetMenu || _presets.isEmpty())
        return;
    auto *list = new CreateFlyoutPanel;
    list->setObjectName(QStringLiteral("presetMenu"));
    list->setFixedWidth(_presetButton->width());
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    QPointer<ProjectCreateDialog> self(this);
    for (const ProjectSetting &preset : std::as_const(_presets)) {
        auto *text = new QLabel(presetHtml(preset));
        text->setTextFormat(Qt::RichText);
        text->setFont(Theme::font(14));
        auto *entry = new CreateListRow(text);
        entry->setCheckable(true);
        entry->setChecked(_presetId && *_presetId == preset.id);
        entry->setProperty("presetId", preset.id);
        const qint64 id = preset.id;
        connect(entry, &QAbstractButton::clicked, this, [self, id] {
            if (self)
                self->choosePreset(id);
        });
        column->addWidget(entry);
    }
    FlyoutOptions options;
    options.placement = FlyoutPlacement::bottomLeft;
    options.distance = 4;
    _presetMenu = Flyout::show(_presetButton, list, options);
}

// ---- columns -----------------------------------------------------------------

QWidget *ProjectCreateDialog::_tagRow()
{
    _tagBox = new QWidget;
    auto *row = new QHBoxLayout(_tagBox);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(createRowLabel(QStringLiteral("栏目")));
    ProjectGroupTagItem::Options add;
    add.selected = true;
    add.borderColor = Theme::accent();
    add.tag.id = -1;
    add.tag.title = QStringLiteral("添加");
    QPointer<ProjectCreateDialog> self(this);
    add.onTap = [self](const ProjectGroupTag &) {
        if (self)
            self->addTag();
    };
    _addChip = new ProjectGroupTagItem(add);
    _addChip->setObjectName(QStringLiteral("addTagChip"));
    row->addWidget(_addChip, 0, Qt::AlignVCenter);

    _chosenArea = new QScrollArea;
    _chosenArea->setObjectName(QStringLiteral("chosenTags"));
    _chosenArea->setFrameShape(QFrame::NoFrame);
    _chosenArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _chosenArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _chosenArea->setFixedHeight(36);
    _chosenArea->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    _chosenArea->setFocusPolicy(Qt::NoFocus);
    _chosenArea->viewport()->installEventFilter(this);
    row->addWidget(_chosenArea, 1);
    row->addStretch(0);
    _tagBox->setMinimumHeight(36);
    _tagBox->setVisible(!_options.projectGroup);
    return _tagBox;
}

bool ProjectCreateDialog::isTagRowShown() const
{
    return !_tagBox->isHidden();
}

bool ProjectCreateDialog::isChosenRowShown() const
{
    return !_chosenArea->isHidden();
}

void ProjectCreateDialog::_redrawTags()
{
    const bool shown = !_chosen.isEmpty() && !_tags.isEmpty();
    _chosenArea->setVisible(shown);
    const int offset = _chosenArea->horizontalScrollBar()->value();
    // The old strip may hold the button being pressed: it goes later.
    if (QWidget *old = _chosenArea->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    _chosenStrip = new QWidget;
    auto *strip = new QHBoxLayout(_chosenStrip);
    strip->setContentsMargins(0, 2, 0, 2);
    strip->setSpacing(6);
    QPointer<ProjectCreateDialog> self(this);
    for (qint64 id : std::as_const(_chosen)) {
        const auto tag = std::find_if(_tags.cbegin(), _tags.cend(), [id](const ProjectGroupTag &t) { return t.id == id; });
        if (tag == _tags.cend())
            continue;
        auto *holder = new QWidget;
        holder->setObjectName(QStringLiteral("chosenTag"));
        holder->setProperty("tagId", id);
        ProjectGroupTagItem::Options chip;
        chip.light = true;
        chip.tag = *tag;
        auto *item = new ProjectGroupTagItem(chip, holder);
        item->move(0, 2);
        item->resize(item->sizeHint());
        auto *remove = new TagRemoveButton(holder);
        remove->setObjectName(QStringLiteral("removeTag"));
        remove->move(item->width() + 7 - TagRemoveButton::kSide, 0);
        holder->setFixedSize(item->width() + 7, item->height() + 2);
        holder->setContentsMargins(0, 0, 0, 0);
        connect(remove, &QAbstractButton::clicked, this, [self, id] {
            if (self)
                self->removeTag(id);
        });
        strip->addWidget(holder);
    }
    strip->addStretch(1);
    _chosenStrip->adjustSize();
    _chosenStrip->setFixedHeight(_chosenArea->height());
    _chosenArea->setWidget(_chosenStrip);
    _chosenArea->horizontalScrollBar()->setValue(offset);
    _redrawPicker();
}

void ProjectCreateDialog::addTag()
{
    const bool anyFree = std::any_of(_tags.cbegin(), _tags.cend(),
                                     [this](const ProjectGroupTag &t) { return !_chosen.contains(t.id); });
    if (!anyFree) {
        ProjectGroupTagEditDialog::open(this, 0, 0);
        return;
    }
    if (_picker)
        return;
    FlyoutOptions options;
    options.placement = FlyoutPlacement::bottomLeft;
    options.distance = 6;
    _picker = Flyout::show(_addChip, _pickerContent(), options);
}

QWidget *ProjectCreateDialog::_pickerContent()
{
    auto *panel = new CreateFlyoutPanel;
    panel->setObjectName(QStringLiteral("tagPicker"));
    panel->setFixedWidth(320);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_pickerInner());
    return panel;
}

QWidget *ProjectCreateDialog::_pickerInner()
{
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("tagPickerInner"));
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget;
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 10, 8, 6);
    auto *title = new QLabel(QStringLiteral("选择栏目"));
    QFont titleFont = Theme::font(15);
    titleFont.setWeight(QFont::Medium);
    title->setFont(titleFont);
    headerRow->addWidget(title, 1);
    auto *close = new QPushButton;
    close->setObjectName(QStringLiteral("closePicker"));
    close->setIcon(IconFont::icon(IconNames::guanbi, 11, Theme::text().name()));
    close->setFixedSize(26, 26);
    close->setFocusPolicy(Qt::NoFocus);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("QPushButton { background: transparent; padding: 0; } QPushButton:hover { %1 }")
                             .arg(Theme::fillStyle(Theme::whiteAt(0.12))));
    QPointer<ProjectCreateDialog> self(this);
    connect(close, &QPushButton::clicked, this, [self] {
        if (self && self->_picker)
            self->_picker->requestClose();
    });
    headerRow->addWidget(close);
    column->addWidget(header);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("pickerList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *list = new QWidget;
    auto *listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(16, 4, 16, 10);
    listColumn->setSpacing(8);
    QList<ProjectGroupTag> common;
    QList<ProjectGroupTag> rest;
    for (qsizetype i = 0; i < _tags.size(); ++i) {
        if (_chosen.contains(_tags[i].id))
            continue;
        (i < kCreateCommonCount ? common : rest) << _tags[i];
    }
    const auto addChips = [&](const QList<ProjectGroupTag> &tags, const QString &name) {
        auto *box = new QWidget;
        box->setObjectName(name);
        auto *flow = new FlowLayout(8, box);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const ProjectGroupTag &tag : tags) {
            ProjectGroupTagItem::Options chip;
            chip.tag = tag;
            chip.onTap = [self](const ProjectGroupTag &t) {
                if (self)
                    self->chooseTag(t);
            };
            flow->addWidget(new ProjectGroupTagItem(chip));
        }
        listColumn->addWidget(box);
    };
    if (!common.isEmpty()) {
        auto *caption = new QLabel(QStringLiteral("常用"));
        Theme::styleLabel(caption, 12, Theme::faintText());
        listColumn->addWidget(caption);
        addChips(common, QStringLiteral("commonTags"));
    }
    if (!common.isEmpty() && !rest.isEmpty()) {
        auto *divider = new QFrame;
        divider->setObjectName(QStringLiteral("pickerDivider"));
        divider->setFixedHeight(1);
        divider->setStyleSheet(Theme::fillStyle(Theme::whiteAt(0.1)));
        listColumn->addWidget(divider);
    }
    if (!rest.isEmpty())
        addChips(rest, QStringLiteral("otherTags"));
    listColumn->addStretch(1);
    scroll->setWidget(list);
    const int listWidth = 320;
    const int wanted = listColumn->hasHeightForWidth() ? listColumn->totalHeightForWidth(listWidth)
                                                       : list->sizeHint().height();
    scroll->setFixedHeight(qMin(wanted, kCreatePickerHeight));
    column->addWidget(scroll);

    auto *divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(Theme::fillStyle(Theme::whiteAt(0.1)));
    column->addWidget(divider);
    auto *footText = new QLabel(QStringLiteral("+  新增栏目"));
    footText->setStyleSheet(QStringLiteral("color: %1;").arg(createAccent()));
    footText->setFont(Theme::font(14));
    auto *foot = new CreateListRow(footText, 42);
    foot->setObjectName(QStringLiteral("newTag"));
    connect(foot, &QAbstractButton::clicked, this, [self] {
        if (self)
            ProjectGroupTagEditDialog::open(self, 0, 0);
    });
    column->addWidget(foot);
    return inner;
}

void ProjectCreateDialog::_redrawPicker()
{
    if (!_picker)
        return;
    const bool anyFree = std::any_of(_tags.cbegin(), _tags.cend(),
                                     [this](const ProjectGroupTag &t) { return !_chosen.contains(t.id); });
    if (!anyFree) {
        _picker->requestClose();
        return;
    }
    QWidget *panel = _picker->content();
    QLayout *layout = panel ? panel->layout() : nullptr;
    if (!layout)
        return;
    // The panel keeps its place; its inside is made anew (the chip being
    // tapped goes later).
    clearLayout(layout, WidgetLifetime::endsLater);
    QWidget *fresh = _pickerInner();
    layout->addWidget(fresh);
    fresh->show();
    panel->adjustSize();
}

void ProjectCreateDialog::chooseTag(const ProjectGroupTag &tag)
{
    if (!_chosen.contains(tag.id))
        _chosen.prepend(tag.id);
    _redrawTags();
    _scrollChosenToStart();
}

void ProjectCreateDialog::removeTag(qint64 id)
{
    _chosen.removeAll(id);
    _redrawTags();
}

void ProjectCreateDialog::_scrollChosenToStart()
{
    QScrollBar *bar = _chosenArea->horizontalScrollBar();
    auto *back = new QPropertyAnimation(bar, "value", this);
    back->setDuration(kCreateScrollBackMs);
    back->setEasingCurve(QEasingCurve::OutCubic);
    back->setStartValue(bar->value());
    back->setEndValue(0);
    back->start(QAbstractAnimation::DeleteWhenStopped);
}

// ---- kind ----------------------------------------------------------------------

QWidget *ProjectCreateDialog::_kindRow()
{
    _kindBox = new QWidget;
    auto *row = new QHBoxLayout(_kindBox);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(18);
    row->addWidget(createRowLabel(QStringLiteral("选片场景")));
    _kinds = new QButtonGroup(this);
    QList<int> offered = {1, 3};
    if (!_options.plan)
        offered << 2;
    for (int kind : offered) {
        auto *choice = new QRadioButton(kindName(kind));
        choice->setFont(Theme::font(14));
        choice->setFocusPolicy(Qt::NoFocus);
        choice->setCursor(Qt::PointingHandCursor);
        choice->setChecked(kind == _type);
        _kinds->addButton(choice, kind);
        row->addWidget(choice);
    }
    row->addStretch(1);
    connect(_kinds, &QButtonGroup::idClicked, this, [this](int kind) { chooseKind(kind); });
    _kindBox->setVisible(!_options.type && !_options.projectGroup);
    return _kindBox;
}

QStringList ProjectCreateDialog::kindChoices() const
{
    QStringList out;
    if (_kindBox->isHidden())
        return out;
    for (QAbstractButton *button : _kinds->buttons())
        out << button->text() + (button->isChecked() ? QStringLiteral("*") : QString());
    return out;
}

void ProjectCreateDialog::chooseKind(int type)
{
    QAbstractButton *button = _kinds->button(type);
    if (!button || _kindBox->isHidden())
        return;
    _type = type;
    button->setChecked(true);
    if (type == 2 && !_options.projectGroup)
        _loadTags();
}

// ---- confirming ------------------------------------------------------------------

QWidget *ProjectCreateDialog::_buttons()
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    QPushButton *cancel = TextEntryPanel::actionButton(QStringLiteral("取消"), false);
    QPushButton *confirm = TextEntryPanel::actionButton(QStringLiteral("确定"), true);
    confirm->setObjectName(QStringLiteral("projectCreateConfirm"));
    _confirmButton = confirm;
    row->addWidget(cancel, 1);
    row->addWidget(confirm, 1);
    connect(cancel, &QPushButton::clicked, this, &ProjectCreateDialog::cancel);
    connect(confirm, &QPushButton::clicked, this, &ProjectCreateDialog::confirm);
    return box;
}

void ProjectCreateDialog::confirm()
{
    const QString title = _nameBox->text().trimmed();
    if (title.isEmpty()) {
        ViewUtil::showInfoBar(this, {}, QStringLiteral("请填写项目名称"));
        return;
    }
    if (!_memberMode && !_presetId) {
        ViewUtil::showInfoBar(this, {}, QStringLiteral("请选择选片预设"));
        return;
    }
    if (KeyValueStore *store = KeyValueStore::shared()) {
        store->setValue(StoredKeys::createProjectType, _type);
        store->save();
    }
    QVariantList tagIds;
    for (qint64 id : std::as_const(_chosen))
        tagIds << id;
    QVariantMap result{
        {QStringLiteral("title"), title},
        {QStringLiteral("setting"), _memberMode ? QVariant() : QVariant(*_presetId)},
        {QStringLiteral("planId"), _options.plan ? QVariant(_options.plan->id) : QVariant()},
        {QStringLiteral("type"), _type},
        {QStringLiteral("tagIds"), tagIds},
    };
    if (!_options.submit) {
        _close(result);
        return;
    }
    if (_confirmButton && !_confirmButton->isEnabled())
        return;
    _closeSuggestions();
    if (_confirmButton)
        _confirmButton->setEnabled(false);
    QPointer<ProjectCreateDialog> self(this);
    _options.submit(result, [self, result](bool close) {
        if (!self)
            return;
        if (self->_confirmButton)
            self->_confirmButton->setEnabled(true);
        if (close)
            self->_close(result);
    });
}

void ProjectCreateDialog::cancel()
{
    _close(QVariant());
}

void ProjectCreateDialog::_close(const QVariant &result)
{
    _closeSuggestions();
    if (OverlayHost *host = OverlayHost::of(this))
        host->closeDialog(this, result);
}

void ProjectCreateDialog::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        event->accept();
        confirm();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ProjectCreateDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _nameBox) {
        if (event->type() == QEvent::FocusIn)
            _openSuggestions();
        else if (event->type() == QEvent::FocusOut)
            _closeSuggestions();
        return false;
    }
    if (_chosenArea && watched == _chosenArea->viewport()) {
        QScrollBar *bar = _chosenArea->horizontalScrollBar();
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::LeftButton)
                break;
            _pressed = true;
            _dragging = false;
            _dragOrigin = mouse->globalPosition().toPoint();
            _dragStartValue = bar->value();
            return true;
        }
        case QEvent::MouseMove: {
            if (!_pressed)
                break;
            auto *mouse = static_cast<QMouseEvent *>(event);
            const int dx = mouse->globalPosition().toPoint().x() - _dragOrigin.x();
            _dragging = _dragging || qAbs(dx) >= 3;
            if (_dragging)
                bar->setValue(_dragStartValue - dx);
            return true;
        }
        case QEvent::MouseButtonRelease:
            _pressed = false;
            _dragging = false;
            break;
        case QEvent::Wheel: {
            auto *wheel = static_cast<QWheelEvent *>(event);
            const int delta = wheel->angleDelta().x() != 0 ? wheel->angleDelta().x() : wheel->angleDelta().y();
            bar->setValue(bar->value() - delta / 2);
            return true;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

std::optional<ProjectCreateDialog::Answer> ProjectCreateDialog::answerOf(const QVariant &result)
{
    if (result.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = result.toMap();
    Answer answer;
    answer.title = map.value(QStringLiteral("title")).toString();
    answer.settingId = map.value(QStringLiteral("setting")).toLongLong();
    if (const QVariant plan = map.value(QStringLiteral("planId")); plan.isValid() && !plan.isNull())
        answer.planId = plan.toLongLong();
    if (const QVariant tags = map.value(QStringLiteral("tagIds")); tags.isValid() && !tags.isNull()) {
        QList<qint64> ids;
        for (const QVariant &id : tags.toList())
            ids.append(id.toLongLong());
        answer.tagIds = ids;
    }
    return answer;
}

} // namespace vantrel
