/*
 * Adds a value to a caller's int array only when it is missing, at the end or at the front; the
 * array needs room for one more.
 */
#include "graphics/shared_textures.h"

int AddUniqueInt(int* count, int* array, int value) {
  for (int i = 0; i < *count; ++i)
    if (array[i] == value) return i;
  array[*count] = value;
  return (*count)++;
}

void MoveIntToFront(int* count, int* array, int value) {
  int n = *count, at = n;
  for (int i = 0; i < n; ++i)
    if (array[i] == value) {
      at = i;
      break;
    }
  if (at == 0 && n > 0) return;
  if (at == n) ++*count;
  for (int i = at; i > 0; --i) array[i] = array[i - 1];
  array[0] = value;
}

void NoOperation() {}
