/* The registered classes of the name trees: BinaryTree and StringBinaryTree (with the print
 * styles and strcatf), BTNode and StringBTNode. The trees are registered ahead of their nodes,
 * as the runtime's load order has them; a tree only names its node class as a member type.
 */
#pragma once

#include "object/form/runtime.h"

namespace zovra::sys {

/* BinaryTree, StringBinaryTree, TreePrintStyle and the function strcatf. */
bool RegisterBinaryTreeModule(Module * module);
/* BTNode and StringBTNode. */
bool RegisterBTNodeModule(Module * module);

}  // namespace zovra::sys
