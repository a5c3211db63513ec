// The entry editor THouseEditDlg ("土地情報"): a plot's name, deadline, name colour and note.
#pragma once

#include <QPixmap>

#include "clock/settings/u_landrecord.h"
#include "clock/widgets/f_paneldialog.h"

class QComboBox;
class QDateEdit;
class QLineEdit;

namespace kw {

class THouseEditDlg : public TPanelDialog {
  Q_OBJECT
 public:
  explicit THouseEditDlg(const QPixmap& panel = {}, QWidget* parent = nullptr);

  // Shows the record; a colour that is none of the listed ones is listed as its own entry,
  // so OK keeps it.
  void SetRecord(const HList& record);
  HList Record() const;

  // The colours the box lists, by name, as 0x00BBGGRR.
  struct NamedColor {
    const char* name;
    uint32_t color;
  };
  static const NamedColor kColors[16];

  QLineEdit* HCaption = nullptr;
  QDateEdit* HDate = nullptr;
  QComboBox* HCColor = nullptr;
  QLineEdit* HSubText = nullptr;
};

}  // namespace kw
