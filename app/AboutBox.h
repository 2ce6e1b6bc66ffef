// The About box: the program's version text, the maker's notice and the notices
// of the libraries the program is built on. Modal, without parent.
#ifndef KIVO_APP_ABOUTBOX_H
#define KIVO_APP_ABOUTBOX_H

class QString;

namespace AboutBox {

// The box's rich text.
QString text();
void exec();

} // namespace AboutBox

#endif
