// A fixed pool of tree nodes that orders transparent items by depth, so that
// they can be drawn back to front: 16 depth buckets and one unkeyed tree.
#pragma once
#include <cstdint>

struct DrawSortNode {
  void* item;
  int32_t key;  // larger is farther
  int32_t flag;
  DrawSortNode* greater;
  DrawSortNode* notGreater;
};

enum { DrawSortNodeCount = 512, DrawSortBucketCount = 16 };

struct DrawSortTreeRecord {
  DrawSortNode nodes[DrawSortNodeCount];
  int count;
  int bucketRoots[DrawSortBucketCount];  // node indices, -1 empty
  int unkeyedRoot;
};
extern DrawSortTreeRecord DrawSortTree;

int ResetDrawSortTree();
// The next node, linked by key under its bucket; null when all are used.
// The caller fills item, key, flag and both children.
DrawSortNode* AddDrawSortNodeByKey(int32_t key);
DrawSortNode* AddDrawSortNode();
void InsertDrawSortNode(DrawSortNode* root, DrawSortNode* pool, int32_t key);
// Visits every item in drawing order: the unkeyed tree, then buckets 15
// down to 0, each with larger keys first. When the frame used up the pool,
// "MAX ALPHA OBS" is reported once.
void VisitDrawSortTree(void (*visit)(DrawSortNode* node, void* context), void* context);
