/*
 * Hands the parent widget on to the QListWidget base, nothing more.
 */
#include "SceneTree.hpp"

SceneTree::SceneTree(QWidget *parent) : QListWidget(parent) {}
