// Edits whose length limit counts the CP932 bytes that the text takes in our files, as a
// Windows edit counts them: a kanji takes two of them.
#pragma once

#include <QValidator>

class QLineEdit;

namespace kw {

// The CP932 bytes of the text; a character CP932 cannot hold counts as the "?" it becomes.
int Cp932Length(const QString& text);

// Keeps an edit's text within a number of CP932 bytes: what is typed or pasted beyond the
// limit is cut off where it was put in.
class TCp932LimitValidator final : public QValidator {
 public:
  TCp932LimitValidator(int bytes, QObject* parent) : QValidator(parent), bytes_(bytes) {}
  State validate(QString& input, int& pos) const override;

 private:
  int bytes_;
};

// Gives the edit the limit.
void LimitCp932Bytes(QLineEdit* edit, int bytes);

}  // namespace kw
