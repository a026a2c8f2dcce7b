#pragma once

#include "platform/events.h"

#include <QString>
#include <QtGlobal>

namespace vantrel {

// What each kind of upload item means to the queue: where its bytes go,
// whether the backend is asked first, where it is registered, the events a
// success queues and how the dialog names its owner.
struct UploadKind
{
    enum Type : int { trailer = 0, draft = 1, final = 2, port = 3, combo = 4 };

    int type = draft;
    QString keyPrefix;       // "photo/draft"
    bool hasPreCheck = false;
    QString registerPath;    // "/photo/draft/create"
    EventName ownerEvent = Events::projectUpdated;
    bool ownerEventIsMap = true; // {"value": id} rather than the bare id
    EventName successEvent = Events::uploadDraftSuccess;
    QString ownerArgKey;     // "projectId", "portfolioId", "comboId"
    QString titleSuffix;     // "/底片"; empty for portfolio and package photos

    // The kind of a type; an unknown type answers the draft kind.
    static const UploadKind &of(int type);

    // The object key of a photo put at width x height: the prefix, "/", the
    // owner's id, "_", the 32 hexadecimal digits of a UUID, "-", the size,
    // "-." and the name's extension with its case kept (the whole name when
    // it has no ".").
    static QString objectKey(int type, qint64 ownerId, const QString &uuidHex, int width, int height,
                             const QString &name);
    // The name a final is registered under: every "_【...】_" and then every
    // "_（...）_" removed, shortest matches first.
    static QString finalName(const QString &name);
};

} // namespace vantrel
