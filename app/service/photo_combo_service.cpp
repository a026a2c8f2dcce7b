/*
 * Declares the package photo writes once, at static initialisation, and hands them out with the
 * root path through PhotoComboPaths.
 */
#include "service/photo_combo_service.h"

namespace vantrel {

namespace {

const ShowcasePhotoWrites kPhotoComboWrites = ShowcasePhotoWrites::declare<PhotoComboService>(
    QStringLiteral("/photo/combo"), Events::comboUpdated, QStringLiteral("套系不存在"));

} // namespace

QString PhotoComboPaths::root()
{
    return QStringLiteral("/photo/combo");
}

const ShowcasePhotoWrites &PhotoComboPaths::writes()
{
    return kPhotoComboWrites;
}

} // namespace vantrel
