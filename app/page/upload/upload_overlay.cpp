#include "page/upload/upload_overlay.h"

namespace vantrel {

UploadOverlay::UploadOverlay(QWidget *parent)
    : QWidget(parent)
{
}

UploadOverlay::~UploadOverlay() = default;

} // namespace vantrel
