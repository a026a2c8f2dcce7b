/*
 * Maps each folder kind to a QStandardPaths location and answers the writable path of it.
 */
#include "platform/qt_standard_folders.h"

#include <QStandardPaths>

namespace vantrel {

QString QtStandardFolders::folder(Kind kind) const
{
    const auto location = [kind] {
        switch (kind) {
        case Kind::Temporary: return QStandardPaths::TempLocation;
        case Kind::AppData: return QStandardPaths::AppDataLocation;
        case Kind::Cache: return QStandardPaths::CacheLocation;
        case Kind::Documents: return QStandardPaths::DocumentsLocation;
        case Kind::Downloads: return QStandardPaths::DownloadLocation;
        case Kind::Pictures: return QStandardPaths::PicturesLocation;
        case Kind::Desktop: return QStandardPaths::DesktopLocation;
        case Kind::Home: return QStandardPaths::HomeLocation;
        }
        // Reached only when kind holds a value outside the enumerators; the temporary folder
        // stands in.
        return QStandardPaths::TempLocation;
    }();
    // The path is empty when Qt cannot determine one, and the folder itself may not exist yet.
    return QStandardPaths::writableLocation(location);
}

} // namespace vantrel
