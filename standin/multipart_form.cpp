/*
 * Splits a multipart/form-data body into named parts, all or nothing: one malformed part makes the
 * whole parse fail. `parse` takes the boundary out of the content type with `headerParameters`,
 * then walks the body from delimiter to delimiter and hands each header block and its data to
 * `parsePart`. That reads the content-disposition line with the same parameter reader, so quoting
 * works alike in both places.
 */
#include "multipart_form.h"

namespace vantrel::standin {

namespace {

QByteArray parameter(const QList<QPair<QByteArray, QByteArray>> &parameters, const QByteArray &name)
{
    for (const auto &[key, value] : parameters) {
        if (key == name)
            return value;
    }
    return {};
}

// Tells a parameter with an empty value from one that is absent, which `parameter` answers alike.
bool hasParameter(const QList<QPair<QByteArray, QByteArray>> &parameters, const QByteArray &name)
{
    for (const auto &item : parameters) {
        if (item.first == name)
            return true;
    }
    return false;
}

std::optional<MultipartForm::Part> parsePart(const QByteArray &headers, const QByteArray &data)
{
    MultipartForm::Part part;
    bool named = false;
    for (const QByteArray &line : headers.split('\n')) {
        // Trimming also takes off the "\r" that splitting at "\n" leaves.
        const QByteArray trimmed = line.trimmed();
        const qsizetype colon = trimmed.indexOf(':');
        // A line without a colon, or with nothing before it, is ignored rather than refused.
        if (colon <= 0)
            continue;
        const QByteArray name = trimmed.left(colon).trimmed().toLower();
        const QByteArray value = trimmed.mid(colon + 1).trimmed();
        if (name == "content-disposition") {
            const auto parameters = MultipartForm::headerParameters(value);
            if (!hasParameter(parameters, "name"))
                return std::nullopt;
            part.name = parameter(parameters, "name");
            // An empty filename yields an engaged but empty `fileName`; without the parameter it
            // stays unset.
            if (hasParameter(parameters, "filename"))
                part.fileName = parameter(parameters, "filename");
            named = true;
        } else if (name == "content-type") {
            part.contentType = value;
        }
    }
    if (!named)
        return std::nullopt;
    part.data = data;
    return part;
}

} // namespace

QList<QPair<QByteArray, QByteArray>> MultipartForm::headerParameters(const QByteArray &value)
{
    // The first item is the value itself ("form-data", "multipart/form-data");
    // then name=value pairs separated by ";", values plain or quoted.
    QList<QPair<QByteArray, QByteArray>> parameters;
    qsizetype i = value.indexOf(';');
    while (i >= 0 && i < value.size()) {
        ++i;  // past ';'
        while (i < value.size() && (value[i] == ' ' || value[i] == '\t'))
            ++i;
        const qsizetype eq = value.indexOf('=', i);
        const qsizetype semicolon = value.indexOf(';', i);
        // An item without its own "=" is skipped. When no ";" follows either, `i` becomes -1 and
        // ends the loop.
        if (eq < 0 || (semicolon >= 0 && semicolon < eq)) {
            i = semicolon;
            continue;
        }
        const QByteArray name = value.mid(i, eq - i).trimmed().toLower();
        i = eq + 1;
        QByteArray text;
        if (i < value.size() && value[i] == '"') {
            ++i;
            while (i < value.size() && value[i] != '"') {
                // A backslash makes the next character literal, so an escaped quote does not end
                // the value.
                if (value[i] == '\\' && i + 1 < value.size())
                    ++i;
                text += value[i++];
            }
            // The search starts past the quoted text, so in `filename="a;b.jpg"` the ";" inside
            // does not end the value.
            i = value.indexOf(';', i);
        } else {
            const qsizetype end = value.indexOf(';', i);
            text = value.mid(i, end < 0 ? -1 : end - i).trimmed();
            i = end;
        }
        parameters.append({name, text});
    }
    return parameters;
}

std::optional<MultipartForm> MultipartForm::parse(const QByteArray &contentType, const QByteArray &body)
{
    const qsizetype semicolon = contentType.indexOf(';');
    if (contentType.left(semicolon).trimmed().toLower() != "multipart/form-data")
        return std::nullopt;
    const QByteArray boundary = parameter(headerParameters(contentType), "boundary");
    if (boundary.isEmpty() || boundary.size() > 200)
        return std::nullopt;

    const QByteArray delimiter = "--" + boundary;
    const QByteArray nextDelimiter = "\r\n" + delimiter;
    // The first delimiter may open the body without a line break; otherwise the text before it is
    // skipped. For the boundary "X", `pos` then moves 3 bytes past "--X", or 5 past the form with
    // its line break.
    qsizetype pos = body.startsWith(delimiter) ? 0 : body.indexOf(nextDelimiter);
    if (pos < 0)
        return std::nullopt;
    pos += body.startsWith(delimiter) ? delimiter.size() : nextDelimiter.size();

    MultipartForm form;
    while (true) {
        if (body.mid(pos, 2) == "--")
            return form;  // the closing delimiter
        // Transport padding may follow a delimiter before its line break.
        while (pos < body.size() && (body[pos] == ' ' || body[pos] == '\t'))
            ++pos;
        if (body.mid(pos, 2) != "\r\n")
            return std::nullopt;
        pos += 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", pos);
        if (headersEnd < 0)
            return std::nullopt;
        const qsizetype dataStart = headersEnd + 4;
        // The line break before a delimiter belongs to the delimiter, so it is not part of the
        // data.
        const qsizetype dataEnd = body.indexOf(nextDelimiter, dataStart);
        if (dataEnd < 0)
            return std::nullopt;
        auto part = parsePart(body.mid(pos, headersEnd - pos), body.mid(dataStart, dataEnd - dataStart));
        if (!part)
            return std::nullopt;
        form._parts.append(*part);
        pos = dataEnd + nextDelimiter.size();
    }
}

// The pointer leads into `_parts` and is good only as long as this form lives unchanged.
const MultipartForm::Part *MultipartForm::part(const QByteArray &name) const
{
    for (const Part &p : _parts) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

} // namespace vantrel::standin
