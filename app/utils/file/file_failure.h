#pragma once

#include <QString>

namespace vantrel {

// Why a file could not be read or written, in the words the studio's staff
// use. Every tool and export turns the system's or a library's failure into
// one of these here and shows its text, never the library's own message.
enum class FileFailure {
    none,
    diskFull,          // "磁盘空间不足"
    folderNotWritable, // "文件夹无法写入"
    folderMissing,     // "文件夹不存在"
    fileUnreadable,    // "文件无法读取"
    fileMissing,       // "文件不存在"
    notAPicture,       // "无法识别的图片": no picture format this program reads
    damagedPicture,    // "图片已损坏": a known format whose data is cut or corrupt
    pictureTooLarge,   // "图片尺寸过大": more pixels than any tool decodes
    formatMismatch,    // "图片格式与扩展名不符": a PNG named .JPG
    badName,           // "文件名无效"
    tooManyNames,      // "同名文件过多"
    incomplete,        // "写入的文件不完整"
    sheetTooLarge,     // "表格内容超出限制"
    writeFailed,       // "写入失败"
};

namespace FileFailures {

QString text(FileFailure failure);
// A picture refused for what the file holds: sending it again cannot help.
bool isPictureRefusal(FileFailure failure);

// A read of a file failed with the system's error number.
FileFailure ofRead(int error);
// A write into `folder` failed with the system's error number. A number
// that names no cause (0 among them) is looked into through the folder.
FileFailure ofWrite(int error, const QString &folder, qint64 needed = 0);
// A write into `folder` failed and nobody said why: a disk with less than
// `needed` bytes (and at least a few kilobytes) free is full; then the
// folder, or its nearest existing parent, is looked at.
FileFailure diagnoseWrite(const QString &folder, qint64 needed = 0);

// "name：reason", the line a tool lists for a file it could not handle.
QString line(const QString &name, FileFailure failure);

} // namespace FileFailures

} // namespace vantrel
