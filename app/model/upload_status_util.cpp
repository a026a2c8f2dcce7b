/*
 * Maps each upload state to a caption and a colour, without keeping any state.
 */
#include "model/upload_status_util.h"

namespace vantrel {

QString UploadStatusUtil::getStatusDesc(UploadStatus status)
{
    // With no default label, the compiler can warn when a new state is left out. The waiting state
    // and any value outside the enum reach the last return.
    switch (status) {
    case UploadStatus::pre:
        return QStringLiteral("预处理");
    case UploadStatus::compressing:
        return QStringLiteral("压缩中");
    case UploadStatus::uploading:
        return QStringLiteral("上传中");
    case UploadStatus::processing:
        return QStringLiteral("正在处理");
    case UploadStatus::success:
        return QStringLiteral("已完成");
    case UploadStatus::error:
        return QStringLiteral("网络异常");
    case UploadStatus::cancel:
        return QStringLiteral("已取消");
    case UploadStatus::wait:
        break;
    }
    return QStringLiteral("排队中");
}

QColor UploadStatusUtil::getStatusColor(UploadStatus status)
{
    switch (status) {
    case UploadStatus::pre:
    case UploadStatus::compressing:
    case UploadStatus::uploading:
    case UploadStatus::processing:
        return QColor::fromRgba(0xFFFFFFFF);
    case UploadStatus::error:
        return QColor::fromRgba(0xFFEB3030);
    case UploadStatus::wait:
    case UploadStatus::success:
    case UploadStatus::cancel:
        break;
    }
    // The leading byte is alpha: 0x4D is 77 of 255, about 30 percent opaque white.
    return QColor::fromRgba(0x4DFFFFFF);
}

} // namespace vantrel
