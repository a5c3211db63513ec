#include "clock/widgets/u_bytelimit.h"

#include <QLineEdit>
#include <string>

#include "common/cp932.h"

namespace kw {

int Cp932Length(const QString& text) {
  std::string bytes;
  Utf8ToCp932(text.toStdString(), bytes);
  return static_cast<int>(bytes.size());
}

QValidator::State TCp932LimitValidator::validate(QString& input, int& pos) const {
  // The width (in UTF-16 units) of the character that ends at.
  const auto before = [&input](int at) { return at > 1 && input.at(at - 1).isLowSurrogate() ? 2 : 1; };
  // Cut what was just put in (it ends at the cursor), then, should that not do, the end.
  while (pos > 0 && Cp932Length(input) > bytes_) {
    const int width = before(pos);
    input.remove(pos - width, width);
    pos -= width;
  }
  while (Cp932Length(input) > bytes_) input.chop(before(static_cast<int>(input.size())));
  return Acceptable;
}

void LimitCp932Bytes(QLineEdit* edit, int bytes) { edit->setValidator(new TCp932LimitValidator(bytes, edit)); }

}  // namespace kw
