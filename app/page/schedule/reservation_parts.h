#pragma once

// The parts the reservation screens share: their dim colour, the refusal,
// the copy, the state chip, the time text, the label rows.

#include "model/reservation.h"

#include <QColor>
#include <QString>

class QHBoxLayout;
class QLabel;
class QLayout;
class QVBoxLayout;
class QWidget;

namespace vantrel {

// The labels and the texts that are not given.
QColor resvDim();
// "抱歉：" and the sentence on the page in view.
void resvRefuse();
void resvCopy(const QString &text);
QLabel *resvChip(const Reservation &r);
// "2024-05-01 10:00".
QString resvDateTime(qint64 ms);
// A label at the left and its value at the right, added to the column.
QHBoxLayout *resvLabelRow(QVBoxLayout *column, const QString &label, QWidget *value);
QLabel *resvPayLabel(const Reservation &r);

// The reservation table's columns: a row's cell layout, and a cell added
// with exactly its column's share of the row (0 客户姓名 ... 7 操作), so the
// header and every row line up whatever their texts ask for.
QHBoxLayout *resvColumns(QWidget *row);
QWidget *resvCell(QHBoxLayout *cells, QWidget *cell, int column);
// A cell of more than one widget: the layout on a widget of its own.
QWidget *resvCellOf(QLayout *inner);

} // namespace vantrel
