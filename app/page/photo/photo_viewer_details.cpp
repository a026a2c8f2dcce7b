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

QString detailsTime(qint64 ms)
{
    return DateFormatUtil::formatSimple(ms, {QStringLiteral("yyyy"), QStringLiteral("-"), QStringLiteral("mm"),
                                             QStringLiteral("-"), QStringLiteral("dd"), QStringLiteral(" "),
                                             QStringLiteral("HH"), QStringLiteral(":"), QStringLiteral("nn")});
}

// A label whose text is cut with an ellipsis to the width it is given.
class DetailsElidedLabel : public QLabel
{
public:
    DetailsElidedLabel(const QString &text, QWidget *parent) : QLabel(parent), _full(text)
    {
        setToolTip(text);
        setMinimumWidth(20);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    QString fullText() const { return _full; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        setText(fontMetrics().elidedText(_full, Qt::ElideRight, width()));
    }

private:
    QString _full;
};

QWidget *detailsRow(const QString &label, const QString &value, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("detailsRow"));
    row->setProperty("label", label);
    row->setProperty("value", value);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    auto *name = new QLabel(label, row);
    Theme::styleLabel(name, 13, Theme::whiteAt(0.5));
    line->addWidget(name);
    auto *text = new DetailsElidedLabel(value, row);
    text->setFont(Theme::font(13));
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    text->setStyleSheet(Theme::textStyle(Theme::text()));
    line->addWidget(text, 1);
    return row;
}

QFrame *detailsDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(Theme::fillStyle(Theme::whiteAt(0.08)));
    return line;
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
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(24, 24);
        paint(false);
    }

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::Enter || e->type() == QEvent::Leave)
            paint(e->type() == QEvent::Enter);
        return QToolButton::event(e);
    }

private:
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
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    _body = new QWidget;
    _body->setObjectName(QStringLiteral("detailsBody"));
    _body->setStyleSheet(QStringLiteral("#detailsBody { background: transparent; }"));
    scroll->setWidget(_body);
    column->addWidget(scroll, 1);
    new QVBoxLayout(_body);
}

PhotoDetailsPanel::~PhotoDetailsPanel() = default;

void PhotoDetailsPanel::setPhoto(const ProjectPhoto *photo, const PhotoDraft *draft, bool showUploadTime,
                                 bool picksKind)
{
    auto *column = static_cast<QVBoxLayout *>(_body->layout());
    clearLayout(column, WidgetLifetime::endsLater);
    column->setContentsMargins(16, 4, 16, 16);
    column->setSpacing(12);
    if (!photo) {
        column->addStretch(1);
        return;
    }
    CachedImageOptions preview;
    preview.url = photo->url;
    preview.requestWidth = kPreviewWidth;
    preview.width = kWidth - 32;
    preview.height = 140;
    preview.fit = BoxFit::contain;
    auto *image = new CustomCachedNetworkImage(preview, _body);
    image->setObjectName(QStringLiteral("detailsPreview"));
    column->addWidget(image);
    column->addWidget(detailsRow(QStringLiteral("文件名"), photo->originalName, _body));
    column->addWidget(detailsRow(QStringLiteral("尺寸"), CommonUtil::getSizeStr(photo->url), _body));
    column->addWidget(detailsRow(QStringLiteral("文件大小"), CommonUtil::getFileSize(photo->size), _body));
    if (showUploadTime)
        column->addWidget(detailsRow(QStringLiteral("上传时间"), detailsTime(photo->uploadTime), _body));
    if (draft && (picksKind || draft->status > 0)) {
        column->addWidget(detailsDivider(_body));
        const QString who = draft->selectUser ? draft->selectUser->nickname : QStringLiteral("本地");
        column->addWidget(detailsRow(QStringLiteral("选片客户"), who, _body));
        column->addWidget(detailsRow(QStringLiteral("选片时间"), detailsTime(draft->selectTime.value_or(0)), _body));
        const QString tags = draft->tags.value_or(QString());
        if (!tags.isEmpty()) {
            column->addWidget(detailsDivider(_body));
            column->addWidget(Theme::label(QStringLiteral("标记"), 13, Theme::faintText(), false, _body));
            auto *chips = new QWidget(_body);
            chips->setObjectName(QStringLiteral("detailsTags"));
            auto *flow = new FlowLayout(5, chips);
            flow->setContentsMargins(0, 0, 0, 0);
            for (const QString &tag : tags.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                auto *chip = new QLabel(tag, chips);
                chip->setFont(Theme::font(12));
                chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 3px;"
                                                   " padding: 2px 6px; }")
                                        .arg(Theme::accent().name(), QStringLiteral("#1A3D25")));
                flow->addWidget(chip);
            }
            column->addWidget(chips);
        }
        const QString remark = draft->remark.value_or(QString());
        if (!remark.isEmpty()) {
            column->addWidget(detailsDivider(_body));
            column->addWidget(Theme::label(QStringLiteral("备注"), 13, Theme::faintText(), false, _body));
            auto *text = new QLabel(remark, _body);
            text->setObjectName(QStringLiteral("detailsRemark"));
            text->setWordWrap(true);
            text->setFont(Theme::font(13));
            text->setTextInteractionFlags(Qt::TextSelectableByMouse);
            text->setStyleSheet(Theme::textStyle(Theme::text()));
            column->addWidget(text);
        }
    }
    column->addStretch(1);
}

} // namespace vantrel
