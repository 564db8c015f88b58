// The codec, built without Qt, takes a Qt type.
#include <cstdint>
#include <vector>
#include <QByteArray>
