#pragma once

// The parts the reservation screens share: their dim colour, the refusal,
// the copy, the state chip, the time text, the label rows.

#include "model/reservation.h"

#include <QColor>
#include <QString>

class QHBoxLayout;
class QLabel;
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

} // namespace vantrel
