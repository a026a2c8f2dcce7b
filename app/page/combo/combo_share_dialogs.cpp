#include "page/combo/combo_share_dialogs.h"

#include "page/combo/combo_dialogs.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QWidget>

namespace vantrel {

DialogHandle ComboShareDialogs::openSelectCat(QWidget *context)
{
    return ComboDialogs::openPlaceholder(context, QStringLiteral("选择需要分享的套系分类"));
}

DialogHandle ComboShareDialogs::openShare(QWidget *context, int)
{
    return ComboDialogs::openPlaceholder(context, QStringLiteral("分享套系列表"));
}

QString ComboShareDialogs::fileName(const QString &prefix, const QDateTime &at)
{
    return prefix + at.toString(QStringLiteral("yyyyMMddHHmmsszzz")) + QStringLiteral(".png");
}

std::optional<QByteArray> ComboShareDialogs::decodeCode(const QString &, int)
{
    return std::nullopt;
}

QImage ComboShareDialogs::capture(QWidget *, qreal)
{
    return {};
}

bool ComboShareDialogs::writePng(const QImage &, const QString &)
{
    return false;
}

} // namespace vantrel
