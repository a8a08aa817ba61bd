#pragma once
// The customisation texts the library's windows give their bars when they
// load, in the order they give them; id 19 is given twice.
#include <QString>
#include <utility>
#include <vector>

namespace demo {

inline const std::vector<std::pair<int, QString>> kLocalizeTable = {
    {33, "自定义..."}, {0, "自定义"}, {1, "工具栏(&B)"}, {11, "命令(&C)"}, {12, "选项(O)"}, {21, "快捷键(&K)"},
    {22, "关闭"}, {49, "新增或删除按钮..."}, {2, "新建(&N)..."}, {5, "重命名"}, {7, "删除"}, {10, "重置(&R)..."},
    {25, "类别"}, {26, "命令"}, {40, "所选说明"}, {45, "修改所选内容"}, {39, "自定义菜单和工具栏"},
    {35, "只显示常用菜单(&N)"}, {36, "停留后显示所有菜单(&U)"}, {37, "重置自定义数据(&R)"}, {38, "其他"},
    {13, "大图标(&L)"}, {14, "显示工具栏提示(&T)"}, {15, "显示快捷键(&H)"}, {16, "菜单动画(&M)"}, {17, "(无)"},
    {18, "任意"}, {19, "滑动"}, {19, "展开"}, {34, "快捷键"}, {29, "分配"}, {30, "移除"}, {31, "全部重置"},
    {27, "请键入快捷键(&N)"}, {28, "当前快捷键(&U)"}, {32, "说明"}, {3, "新建工具栏"}, {4, "工具栏名称(&T)"},
    {23, "确定"}, {24, "取消"}};

}  // namespace demo
