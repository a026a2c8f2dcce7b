#pragma once

#include "controller/upload/upload_record.h"

#include <QList>
#include <QString>

class QWidget;

namespace vantrel {

class UploadController;

// At the start of a session: the batches the account's last queue left
// unfinished, offered again in a question on the page ("继续上传" adds the
// photos again, "不再提醒" forgets them; closed otherwise, it is asked at the
// next start again), and a record that could not be read, told.
namespace UnfinishedUploadOffer {

// "上次有N张照片未上传完成：" and the owners, "婚礼/底片、写真/精修片".
QString title(const QList<UnfinishedBatch> &batches);

// Asks on the context when the queue holds unfinished batches of an earlier
// run; nothing otherwise.
void offer(QWidget *context, UploadController *queue);

} // namespace UnfinishedUploadOffer

} // namespace vantrel
