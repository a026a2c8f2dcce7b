/*
 * Lays out a column of name and value rows once in the constructor, then refills it through
 * setPhoto as the photo changes. setPhoto decides which rows and sections show, fills them, and
 * passes the address and the tags on to _showPreview and _showTags. Those two remember what they
 * showed last and build new widgets only when it differs. The colours of the body come from one
 * style sheet keyed on object names, so a widget added there takes its look from its name. The
 * panel does not close itself: it emits closeRequested and leaves the rest to its owner.
 */
#include "page/photo/photo_viewer_details.h"

#include "model/photo_draft.h"
#include "model/project_photo.h"
#include "utils/common_util.h"
#include "utils/date_format_util.h"
#include "widget/cached_image/custom_cached_network_image.h"
#include "widget/clear_layout.h"
#include "widget/flow_layout.h"
#include "widget/theme.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// The pattern gives year, month, day, hour and minute. The minutes are "nn" because "mm" already
// stands for the month.
QString detailsTime(qint64 ms)
{
    return DateFormatUtil::formatSimple(ms, {QStringLiteral("yyyy"), QStringLiteral("-"), QStringLiteral("mm"),
                                             QStringLiteral("-"), QStringLiteral("dd"), QStringLiteral(" "),
                                             QStringLiteral("HH"), QStringLiteral(":"), QStringLiteral("nn")});
}

} // namespace

// One line of the details: its name on the left, its value on the right,
// cut with an ellipsis to the width it is given. The value is kept in the
// "value" property as well as shown.
class PhotoDetailsRow : public QWidget
{
public:
    PhotoDetailsRow(const QString &label, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("detailsRow"));
        setProperty("label", label);
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        auto *name = new QLabel(label, this);
        name->setObjectName(QStringLiteral("detailsName"));
        name->setFont(Theme::font(13));
        line->addWidget(name);
        _value = new ElidedValue(this);
        _value->setObjectName(QStringLiteral("detailsValue"));
        _value->setFont(Theme::font(13));
        _value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The stretch gives the value all the width the name leaves over, which is the width it is
        // then cut to.
        line->addWidget(_value, 1);
    }

    void setValue(const QString &value)
    {
        // The property holds the uncut value, which the label's own text() does not once it has
        // been shortened.
        setProperty("value", value);
        _value->setFullText(value);
    }

private:
    // A label that keeps its whole text apart from the shown one, because setText replaces the
    // text with the shortened form.
    class ElidedValue : public QLabel
    {
    public:
        explicit ElidedValue(QWidget *parent) : QLabel(parent)
        {
            setMinimumWidth(20);
            // The label's size hint follows its text. Ignoring it keeps a long file name from
            // widening the row, and keeps the setText in elide() from changing the width it has
            // just measured. The minimum above still reserves 20 pixels.
            setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        }
        void setFullText(const QString &text)
        {
            _full = text;
            // The tool tip carries the whole value, so a cut one can still be read.
            setToolTip(text);
            elide();
        }

    protected:
        void resizeEvent(QResizeEvent *event) override
        {
            QLabel::resizeEvent(event);
            // The text was cut for the old width, so it is cut again once the label has its new
            // one.
            elide();
        }

    private:
        // Works from _full and not from text(), so that a label made wider again gets its lost
        // characters back.
        void elide() { setText(fontMetrics().elidedText(_full, Qt::ElideRight, width())); }

        QString _full;
    };

    ElidedValue *_value;
};

namespace {

QFrame *detailsDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QStringLiteral("detailsDivider"));
    line->setFixedHeight(1);
    return line;
}

// The column of a section: a divider, then its heading when it has one.
QVBoxLayout *detailsSection(QWidget *section, const QString &heading)
{
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(detailsDivider(section));
    // The pick section passes no heading and opens with its divider alone.
    if (!heading.isEmpty()) {
        auto *label = new QLabel(heading, section);
        label->setObjectName(QStringLiteral("detailsHeading"));
        label->setFont(Theme::font(13));
        column->addWidget(label);
    }
    return column;
}

// The close button: full white while the pointer is over it.
class DetailsCloseButton : public QToolButton
{
public:
    explicit DetailsCloseButton(QWidget *parent) : QToolButton(parent)
    {
        setObjectName(QStringLiteral("detailsClose"));
        setText(QStringLiteral("✕"));
        setAutoRaise(true);
        setCursor(Qt::PointingHandCursor);
        // Taking no focus leaves the keys with the viewer when the button is clicked.
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(24, 24);
        paint(false);
    }

protected:
    bool event(QEvent *e) override
    {
        // The colour changes on the way in and out, and the event still goes on to QToolButton,
        // which keeps its own hover state.
        if (e->type() == QEvent::Enter || e->type() == QEvent::Leave)
            paint(e->type() == QEvent::Enter);
        return QToolButton::event(e);
    }

private:
    // Draws nothing itself: it swaps the style sheet, with the text colour at 1.0 under the
    // pointer and 0.5 elsewhere.
    void paint(bool hovered)
    {
        setStyleSheet(QStringLiteral("QToolButton { color: %1; background: transparent; border: none; font-size: 14px; }")
                          .arg(Theme::css(Theme::text(), hovered ? 1.0 : 0.5)));
    }
};

} // namespace

PhotoDetailsPanel::PhotoDetailsPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("photoDetailsPanel"));
    setFixedWidth(kWidth);
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the rule below would have no effect.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#photoDetailsPanel { background: %1; }").arg(Theme::paneBackground().name()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 10, 10, 10);
    auto *title = new QLabel(QStringLiteral("文件详情"), header);
    QFont font = Theme::font(15);
    font.setWeight(QFont::Medium);
    title->setFont(font);
    title->setStyleSheet(Theme::textStyle(Theme::text()));
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    auto *close = new DetailsCloseButton(header);
    connect(close, &QToolButton::clicked, this, &PhotoDetailsPanel::closeRequested);
    headerRow->addWidget(close);
    column->addWidget(header);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the viewport's width. With the horizontal bar off nothing could scroll
    // sideways, so the rows have to fit, which the cut values see to.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    _body = new QWidget;
    _body->setObjectName(QStringLiteral("detailsBody"));
    // One sheet for every part of the body, so that a photo's details are
    // set in place without a style to read again.
    _body->setStyleSheet(
        QStringLiteral("#detailsBody { background: transparent; }"
                       " QLabel#detailsName, QLabel#detailsHeading { color: %1; background: transparent; }"
                       " QLabel#detailsValue, QLabel#detailsRemark { color: %2; }"
                       " QFrame#detailsDivider { background: %3; }"
                       " QLabel#detailsTag { color: %4; background: #1A3D25; border-radius: 3px; padding: 2px 6px; }")
            .arg(Theme::css(Theme::whiteAt(0.5)), Theme::css(Theme::text()), Theme::css(Theme::whiteAt(0.08)),
                 Theme::accent().name()));
    // The body is made without a parent; the scroll area takes ownership of it here.
    scroll->setWidget(_body);
    column->addWidget(scroll, 1);

    auto *body = new QVBoxLayout(_body);
    body->setContentsMargins(16, 4, 16, 16);
    body->setSpacing(12);
    // An empty layout that holds the preview's place, so that an image made later still lands
    // above the rows.
    _preview = new QVBoxLayout;
    _preview->setContentsMargins(0, 0, 0, 0);
    body->addLayout(_preview);
    _name = new PhotoDetailsRow(QStringLiteral("文件名"), _body);
    _pixels = new PhotoDetailsRow(QStringLiteral("尺寸"), _body);
    _bytes = new PhotoDetailsRow(QStringLiteral("文件大小"), _body);
    _uploaded = new PhotoDetailsRow(QStringLiteral("上传时间"), _body);
    for (PhotoDetailsRow *row : {_name, _pixels, _bytes, _uploaded})
        body->addWidget(row);

    // The pick: who and when, then the tags and the remark when there are.
    // Each section opens with a divider.
    _pick = new QWidget(_body);
    QVBoxLayout *pick = detailsSection(_pick, {});
    _picker = new PhotoDetailsRow(QStringLiteral("选片客户"), _pick);
    _picked = new PhotoDetailsRow(QStringLiteral("选片时间"), _pick);
    pick->addWidget(_picker);
    pick->addWidget(_picked);

    // The tags and the remark are children of the pick section, so hiding _pick hides them too,
    // whatever their own visibility.
    _tags = new QWidget(_pick);
    _chips = new QWidget(_tags);
    _chips->setObjectName(QStringLiteral("detailsTags"));
    (new FlowLayout(5, _chips))->setContentsMargins(0, 0, 0, 0);
    detailsSection(_tags, QStringLiteral("标记"))->addWidget(_chips);
    pick->addWidget(_tags);

    _remarkPart = new QWidget(_pick);
    _remark = new QLabel(_remarkPart);
    _remark->setObjectName(QStringLiteral("detailsRemark"));
    _remark->setWordWrap(true);
    _remark->setFont(Theme::font(13));
    _remark->setTextInteractionFlags(Qt::TextSelectableByMouse);
    detailsSection(_remarkPart, QStringLiteral("备注"))->addWidget(_remark);
    pick->addWidget(_remarkPart);
    body->addWidget(_pick);
    // Takes up the spare height, keeping the rows at the top when the details are shorter than the
    // panel.
    body->addStretch(1);
    // Starts in the empty state. It has to come last, as setPhoto touches the rows and sections
    // made above.
    setPhoto(nullptr, nullptr, false, false);
}

PhotoDetailsPanel::~PhotoDetailsPanel() = default;

// Sets visibility first and values after, leaving early once nothing more is on view. A null photo
// clears the preview and hides the rows and the pick section. Hidden rows keep their old values,
// so a value has to be set whenever its row is shown again. Neither pointer is kept after the
// call.
void PhotoDetailsPanel::setPhoto(const ProjectPhoto *photo, const PhotoDraft *draft, bool showUploadTime,
                                 bool picksKind)
{
    _showPreview(photo ? photo->url : QString());
    for (PhotoDetailsRow *row : {_name, _pixels, _bytes})
        row->setVisible(photo);
    _uploaded->setVisible(photo && showUploadTime);
    // With picksKind off, a draft of status 0 shows no pick section and one of status 1 does. With
    // picksKind on, both do. Past this test draft is known not to be null.
    const bool picked = photo && draft && (picksKind || draft->status > 0);
    _pick->setVisible(picked);
    if (!photo)
        return;
    _name->setValue(photo->originalName);
    _pixels->setValue(CommonUtil::getSizeStr(photo->url));
    _bytes->setValue(CommonUtil::getFileSize(photo->size));
    if (showUploadTime)
        _uploaded->setValue(detailsTime(photo->uploadTime));
    if (!picked)
        return;
    // A pick without a user attached is labelled as local.
    const QString who = draft->selectUser ? draft->selectUser->nickname : QStringLiteral("本地");
    _picker->setValue(who);
    _picked->setValue(detailsTime(draft->selectTime.value_or(0)));
    // Empty parts are dropped: "a,,b" gives two chips, and a missing or empty string gives an
    // empty list, which hides the section.
    _showTags(draft->tags.value_or(QString()).split(QLatin1Char(','), Qt::SkipEmptyParts));
    const QString remark = draft->remark.value_or(QString());
    _remark->setText(remark);
    // Hides the whole part, so that no divider or heading is left standing over an empty remark.
    _remarkPart->setVisible(!remark.isEmpty());
}

void PhotoDetailsPanel::_showPreview(const QString &url)
{
    // Refreshing the details of the same photo keeps the image already made for it.
    if (url == _previewUrl)
        return;
    _previewUrl = url;
    // The old image goes before the address is tested, so a photo without an address leaves no
    // earlier preview behind.
    retireWidget(_previewImage);
    _previewImage = nullptr;
    if (url.isEmpty())
        return;
    CachedImageOptions preview;
    preview.url = url;
    preview.requestWidth = kPreviewWidth;
    // The 32 is the body's left and right margin of 16 each, which leaves 240 - 32 = 208 for the
    // preview.
    preview.width = kWidth - 32;
    preview.height = 140;
    preview.fit = BoxFit::contain;
    _previewImage = new CustomCachedNetworkImage(preview, _body);
    _previewImage->setObjectName(QStringLiteral("detailsPreview"));
    _preview->addWidget(_previewImage);
}

void PhotoDetailsPanel::_showTags(const QStringList &tags)
{
    // Comes before the comparison below: on a first call with no tags the lists are equal and the
    // method returns, yet the section still has to be hidden.
    _tags->setVisible(!tags.isEmpty());
    // The order counts as well: "a,b" followed by "b,a" makes the chips again.
    if (tags == _shownTags)
        return;
    _shownTags = tags;
    clearLayout(_chips->layout(), WidgetLifetime::endsLater);
    for (const QString &tag : tags) {
        auto *chip = new QLabel(tag, _chips);
        chip->setObjectName(QStringLiteral("detailsTag"));
        chip->setFont(Theme::font(12));
        _chips->layout()->addWidget(chip);
    }
}

} // namespace vantrel
