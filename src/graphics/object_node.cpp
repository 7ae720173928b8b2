/*
 * Initialises, frees and prunes trees of ObjectNode. A parent owns its children and their pointer
 * array, so removing a child means freeing its subtree and then deleting it.
 */
#include "graphics/object_node.h"

static void SetIdentity(FixedTransform& t) {
  SetFixedDiagonal(t.Matrix, 65536);
  t.Translation = FixedVec{0, 0, 0};
}

void ObjectNode::Init(ObjectNode* node) {
  SetIdentity(node->Local);
  SetIdentity(node->World);
  node->NearDistance = node->FarDistance = 0;
  node->Radius = 0;
  node->ChildCount = 0;
  node->Type = 0;
  node->ResetWord = 0;
  node->FirstAlphaPart = 255;
  node->AlphaTest = 0;
  node->Children = nullptr;
}

// The node itself is not deleted; that is left to the caller.
void ObjectNode::FreeTree(ObjectNode* node) {
  node->Free();
  for (int i = 0; i < node->ChildCount; ++i) {
    if (!node->Children[i]) continue;
    FreeTree(node->Children[i]);
    delete node->Children[i];
  }
  delete[] node->Children;
  node->Children = nullptr;
  node->ChildCount = 0;
}

void ObjectNode::PruneEmptyChildren(ObjectNode* node) {
  int i = 0;
  while (i < node->ChildCount) {
    ObjectNode* child = node->Children[i];
    if ((child->Type >= 6 && child->Type <= 9) || child->GetTriangleCount() != 0) {
      ++i;
      continue;
    }
    FreeTree(child);
    delete child;
    // Closing the gap moves the next child into slot i, so i is not advanced after a removal.
    for (int k = i + 1; k < node->ChildCount; ++k) node->Children[k - 1] = node->Children[k];
    --node->ChildCount;
  }
  if (node->ChildCount == 0) {
    delete[] node->Children;
    node->Children = nullptr;
  }
}
