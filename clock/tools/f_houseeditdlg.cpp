/*
 * Builds the editor for one land record and converts between the record and its four fields. Dates
 * go through the program's TDateTime. Colours are 0x00BBGGRR values, kept as each colour entry's
 * item data. SetRecord fills the fields and Record reads them back, so a caller sets the record,
 * runs exec and reads the result after OK.
 */
#include "clock/tools/f_houseeditdlg.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <cmath>

#include "clock/tools/u_landlist.h"
#include "clock/widgets/u_bytelimit.h"
#include "clock/widgets/u_formtext.h"
#include "common/datetime.h"

namespace kw {
namespace {

// The low byte is red, so 0x0000FF gives pure red.
QColor ToQColor(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

QIcon Swatch(uint32_t c) {
  QPixmap p(16, 12);
  p.fill(ToQColor(c));
  QPainter painter(&p);
  painter.setPen(Qt::black);
  // A one-pixel pen over 0..15 by 0..11 outlines the pixmap's outer edge.
  painter.drawRect(0, 0, 15, 11);
  return QIcon(p);
}

QDate ToQDate(TDateTime t) {
  // The time of day is dropped; only the date reaches the editor.
  const DateTimeParts p = DecodeDateTime(DateOf(t));
  return QDate(p.year, p.month, p.day);
}

TDateTime FromQDate(const QDate& d) {
  TDateTime t = 0;
  // When TryEncodeDate refuses the date, t stays 0.
  TryEncodeDate(d.year(), d.month(), d.day(), t);
  return t;
}

constexpr int kMaxText = 80;  // CP932 bytes, as the settings file and the list's rows hold them

}  // namespace

// Each value becomes item data of the colour box, where SetRecord finds it by exact match.
const THouseEditDlg::NamedColor THouseEditDlg::kColors[16] = {
    {"Black", LandRgb(0, 0, 0)},          {"Maroon", LandRgb(128, 0, 0)},     {"Green", LandRgb(0, 128, 0)},
    {"Olive", LandRgb(128, 128, 0)},      {"Navy", LandRgb(0, 0, 128)},       {"Purple", LandRgb(128, 0, 128)},
    {"Teal", LandRgb(0, 128, 128)},       {"Gray", LandRgb(128, 128, 128)},   {"Silver", LandRgb(192, 192, 192)},
    {"Red", LandRgb(255, 0, 0)},          {"Lime", LandRgb(0, 255, 0)},       {"Yellow", LandRgb(255, 255, 0)},
    {"Blue", LandRgb(0, 0, 255)},         {"Fuchsia", LandRgb(255, 0, 255)},  {"Aqua", LandRgb(0, 255, 255)},
    {"White", LandRgb(255, 255, 255)},
};

THouseEditDlg::THouseEditDlg(const QPixmap& panel, QWidget* parent) : TPanelDialog(parent, panel) {
  setObjectName(QStringLiteral("HouseEditDlg"));
  setWindowTitle(Q("土地情報"));
  // A fixed-size dialog: a title and a close box, nothing to maximise.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(233, 169);

  // Every label gets the same height of 14 pixels.
  auto label = [this](const char* text, int x, int y, int w) {
    auto* l = new QLabel(Q(text), this);
    l->setGeometry(x, y, w, 14);
  };
  label("土地の名前", 8, 4, 217);
  HCaption = new QLineEdit(this);
  HCaption->setObjectName(QStringLiteral("HCaption"));
  LimitCp932Bytes(HCaption, kMaxText);
  HCaption->setGeometry(8, 19, 217, 21);

  label("土地利用有効期限", 8, 44, 105);
  HDate = new QDateEdit(this);
  HDate->setObjectName(QStringLiteral("HDate"));
  HDate->setCalendarPopup(true);
  HDate->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
  HDate->setGeometry(8, 59, 105, 21);

  label("タイトルカラー", 120, 44, 105);
  HCColor = new QComboBox(this);
  HCColor->setObjectName(QStringLiteral("HCColor"));
  HCColor->setGeometry(120, 59, 105, 21);
  for (const NamedColor& c : kColors) HCColor->addItem(Swatch(c.color), QString::fromLatin1(c.name), c.color);

  label("補足説明(住所等)", 8, 84, 217);
  HSubText = new QLineEdit(this);
  HSubText->setObjectName(QStringLiteral("HSubText"));
  LimitCp932Bytes(HSubText, kMaxText);
  HSubText->setGeometry(8, 99, 217, 21);

  // This is the only button; closing with the close box rejects the dialog, as QDialog does.
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("OKBtn"));
  ok->setDefault(true);
  ok->setGeometry(144, 134, 81, 27);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  // A blank record is shown at once, so every field and the colour entry are set before any
  // caller's SetRecord.
  SetRecord(TLandList::NewRecord(0));
  HCaption->setFocus();
}

void THouseEditDlg::SetRecord(const HList& record) {
  HCaption->setText(QString::fromStdString(record.Caption));
  HDate->setDate(ToQDate(record.LimitDate));
  HSubText->setText(QString::fromStdString(record.SubText));
  int index = HCColor->findData(record.CaptColor);
  if (index < 0) {
    // A colour from the settings file that the list does not name: keep it as it is.
    const QString name = ToQColor(record.CaptColor).name().toUpper();
    // The entry is named after the colour: 0x00FF901E becomes "#1E90FF". A later SetRecord with
    // the same colour finds this entry instead of adding another.
    HCColor->addItem(Swatch(record.CaptColor), name, record.CaptColor);
    index = HCColor->count() - 1;
  }
  HCColor->setCurrentIndex(index);
}

HList THouseEditDlg::Record() const {
  HList h;
  h.Caption = HCaption->text().toStdString();
  h.LimitDate = FromQDate(HDate->date());
  // The item data of the chosen entry, whether listed in kColors or added by SetRecord.
  h.CaptColor = HCColor->currentData().toUInt();
  h.SubText = HSubText->text().toStdString();
  return h;
}

}  // namespace kw
