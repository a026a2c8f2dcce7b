/*
 * Declares the portfolio photos' writes once and hands them, with their root path, to the shared
 * showcase service through PhotoPortPaths.
 */
#include "service/photo_port_service.h"

namespace vantrel {

namespace {

const ShowcasePhotoWrites kPhotoPortWrites = ShowcasePhotoWrites::declare<PhotoPortService>(
    QStringLiteral("/photo/port"), Events::portfolioUpdated, QStringLiteral("作品不存在"));

} // namespace

QString PhotoPortPaths::root()
{
    // Has to stay the path the writes above are declared under.
    return QStringLiteral("/photo/port");
}

const ShowcasePhotoWrites &PhotoPortPaths::writes()
{
    return kPhotoPortWrites;
}

} // namespace vantrel
