#pragma once

#include <QStringList>

namespace models {

// A container's listing: the names of its sub-folders (without their "/")
// and of its files, in listing order.
struct ContainerList {
    QStringList folders;
    QStringList files;

    bool operator==(const ContainerList &other) const = default;
};

} // namespace models
