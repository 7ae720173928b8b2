/*
 * Builds binary trees out of a fixed node pool and walks them with the largest keys first.
 * ResetDrawSortTree must run before the first add, because a zeroed root would mean node 0 and not
 * an empty tree.
 */
#include "graphics/draw_sort_tree.h"

#include "ui/message_lines.h"

DrawSortTreeRecord DrawSortTree;

int ResetDrawSortTree() {
  DrawSortTree.count = 0;
  for (int& root : DrawSortTree.bucketRoots) root = -1;
  DrawSortTree.unkeyedRoot = -1;
  return -1;
}

// The node to link is the last one taken, so count must already include it. Equal keys go to
// notGreater and are therefore visited in the order they were added.
void InsertDrawSortNode(DrawSortNode* root, DrawSortNode* pool, int32_t key) {
  DrawSortNode* newest = &pool[DrawSortTree.count - 1];
  DrawSortNode* node = root;
  for (;;) {
    DrawSortNode** child = key > node->key ? &node->greater : &node->notGreater;
    if (!*child) {
      *child = newest;
      return;
    }
    node = *child;
  }
}

static DrawSortNode* Take(int* root, int32_t key) {
  if (DrawSortTree.count >= DrawSortNodeCount) return nullptr;
  int index = DrawSortTree.count++;
  DrawSortNode* node = &DrawSortTree.nodes[index];
  *node = DrawSortNode{nullptr, key, 0, nullptr, nullptr};
  if (*root < 0)
    *root = index;
  else
    InsertDrawSortNode(&DrawSortTree.nodes[*root], DrawSortTree.nodes, key);
  return node;
}

DrawSortNode* AddDrawSortNodeByKey(int32_t key) {
  // The top byte picks the bucket: 0x03000000 goes to 3, a negative key to 0 and 0x7F000000 to 15.
  int bucket = key >> 24;
  bucket = bucket < 0 ? 0 : bucket > 15 ? 15 : bucket;
  return Take(&DrawSortTree.bucketRoots[bucket], key);
}

DrawSortNode* AddDrawSortNode() { return Take(&DrawSortTree.unkeyedRoot, 0); }

// Recurses only into greater and loops along notGreater, so the unkeyed tree, a single chain of
// equal keys, needs no deep stack. The link is read after the visit, so visit must leave it
// intact.
static void VisitInOrder(DrawSortNode* node, void (*visit)(DrawSortNode*, void*), void* context) {
  while (node) {
    VisitInOrder(node->greater, visit, context);
    visit(node, context);
    node = node->notGreater;
  }
}

void VisitDrawSortTree(void (*visit)(DrawSortNode*, void*), void* context) {
  if (DrawSortTree.unkeyedRoot >= 0) VisitInOrder(&DrawSortTree.nodes[DrawSortTree.unkeyedRoot], visit, context);
  for (int b = DrawSortBucketCount - 1; b >= 0; b--)
    if (DrawSortTree.bucketRoots[b] >= 0) VisitInOrder(&DrawSortTree.nodes[DrawSortTree.bucketRoots[b]], visit, context);
  if (DrawSortTree.count >= DrawSortNodeCount) AddErrorMessage("MAX ALPHA OBS");
}
