#pragma once

#include <QByteArray>

#include <optional>

namespace vantrel::standin {

// Pictures this process has encoded already, by what made them. Every
// stand-in a process starts seeds the same pictures (the tests start one per
// case), and a photo grid asks the same thumbnails again and again, so each
// is painted and encoded once. Bounded; safe from any thread. Where the
// environment names a shared folder (VANTREL_STANDIN_PICTURE_DIR), the
// processes of one test run share what each has made through it.
class PictureMemo
{
public:
    static std::optional<QByteArray> find(const QByteArray &id);
    static void keep(const QByteArray &id, const QByteArray &bytes);
};

} // namespace vantrel::standin
