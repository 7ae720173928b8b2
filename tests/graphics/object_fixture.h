// Small object trees for the object-file tests, made with the content
// builder's own solids and written with its object-file writer.
#pragma once
#include <string>
#include <vector>

#include "graphics/object_file.h"
#include "object_builder.h"

// A box body over two detail levels with a textured column, a skin entry and
// one child of the given type that is doubled by its mirror flag.
ObjectBuilder SmallModel(int childType = 5);
// The bytes of a written object file.
std::vector<unsigned char> WrittenImage(const EObject* object, int version);
std::string ReadWholeFile(const std::string& nativePath);
