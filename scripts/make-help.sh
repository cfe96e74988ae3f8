#!/usr/bin/env bash
# Writes the help viewer's pages into FOLDER/help (Simplified Chinese) and FOLDER/help-en (every
# other language): screenshots of the running program from docs/ with what the operator does on
# them. The viewer shows the pages in name order and opens its alarm button on the seventh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
data=${1:?usage: make-help.sh FOLDER}
font=/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc
docs=$root/docs

# page FOLDER NUMBER TITLE TEXT IMAGE [CROP]: one 1920 x 1080 page, the picture on the left and
# the text in a column on the right.
page() {
  local folder=$1 number=$2 title=$3 text=$4 image=$5 crop=${6:-}
  local picture=("$image")
  [ -n "$crop" ] && picture+=(-crop "$crop" +repage)
  convert -size 1920x1080 xc:'#262E34' \
    \( "${picture[@]}" -resize 1380x900 \) -gravity northwest -geometry +30+140 -composite \
    -font "$font" -fill white -pointsize 52 -annotate +30+50 "$title" \
    \( -size 450x880 -background none -fill white -font "$font" -pointsize 28 \
       caption:"$text" \) -geometry +1440+140 -composite \
    "$folder/page$number.png"
}

write_pages() {
  local folder=$1 lang=$2
  mkdir -p "$folder"
  rm -f "$folder"/page*.png
  if [ "$lang" = zh ]; then
    page "$folder" 1 "监控画面" "每台相机一个面板：实时画面和检测区域，帧率、NG数、总数，运行状态和大字的OK或NG。画面下方是上次检测每个区域的结果。底部是机器的十个输入和十个输出指示灯、时间和周期。" "$docs/screenshot.png"
    page "$folder" 2 "相机面板" "点相机按钮或画面只看这台相机；再点“全部相机”回到所有相机。面板右边的小按钮收起或展开结果表。" "$docs/screenshot.png" 840x1080+0+0
    page "$folder" 3 "主菜单" "开始检测和停止检测（停止要确认；开启密码保护时先输入密码）。重新取样：下几次检测取新的模板，然后在区域设置里检查。区域设置：画区域、调参数、管理模板。手动抓拍：立即检测一次。" "$docs/screenshot.png" 240x1080+1680+0
    page "$folder" 4 "区域设置：画区域" "选“模板”、相机和检测。按“画矩形”或“画圆形”后在画面上拖动；按“画多边形”后逐点点击，再按“结束多边形”；“画手势区域”按手指轨迹。小于11个像素的区域不保留，每次检测最多50个区域。" "$docs/editor-drawing.png"
    page "$folder" 5 "区域设置：调参数" "点一个区域选中它：参数面板出现在区域旁边。功能按钮切换算法；滑块调灵敏度、过滤尺寸和报警面积，画面上的青色点随之显示会报警的像素。上移、下移、左移、右移或拖动区域来移动，拖动角点改变大小。" "$docs/editor-drawing.png" 1100x700+500+300
    page "$folder" 6 "模板和图片" "“<”“>”翻看模板、最近NG图和OK/NG记录。“删除当前模板”删除一张（第一张只能重新取样）；“添加为模板”把实时画面或最近NG图加入模板库。按“完成设定”时确认保存，修改写入参数和操作记录。" "$docs/editor-drawing.png" 1920x700+0+0
    page "$folder" 7 "警报操作" "模内有残留或产品不良时，合模信号被切断，警报输出打开，所有相机显示出来，报警区域闪烁。先开安全门取出残留，关门后自动重新检测；检测通过即解除警报。" "$docs/alarm.png"
    page "$folder" 8 "警报的其他处理" "点报警的相机，再选择：重新检测（立即再检测一次）；添加为模板（这张画面是好的，学习它）；不检测此模（本模不检测，放行）。每个操作都要确认，受密码保护，并写入操作记录。" "$docs/alarm.png" 1680x1080+0+0
  else
    page "$folder" 1 "Monitoring" "One panel per camera: the live picture with its regions, frame rate, NG and cycle counts, the run status and a large OK or NG. Below the picture the result of each region of the last check. At the bottom the machine's ten inputs and ten outputs, the time and the cycle time." "$docs/screenshot.png"
    page "$folder" 2 "Camera panel" "Tap a camera button or its picture to see that camera alone; All cameras brings every camera back. The small button on the panel's edge folds the result table away." "$docs/screenshot.png" 840x1080+0+0
    page "$folder" 3 "Main menu" "Start and stop detection (stopping asks for confirmation, and for the password when protection is on). Resample: the next checks take new templates, then the area check shows them. Area settings: regions, their parameters and the templates. Snapshots: check once now." "$docs/screenshot.png" 240x1080+1680+0
    page "$folder" 4 "Area settings: drawing" "Choose Template, the camera and the detection. Draw Rectangle or Draw Circle, then drag on the picture; Draw Polygon, tap each corner, then End Polygon; Draw Gesture follows the finger. Regions smaller than 11 pixels are dropped; at most 50 regions per detection." "$docs/editor-drawing.png"
    page "$folder" 5 "Area settings: tuning" "Tap a region to select it: its panel opens beside it. The function button changes the algorithm; the sliders set sensitivity, filter size and alarm area while the cyan pixels show what would alarm. Move U/D/L/R or drag to move it, drag a corner to resize it." "$docs/editor-drawing.png" 1100x700+500+300
    page "$folder" 6 "Templates and pictures" "< and > step through the templates, the recent NG pictures and the OK/NG records. Delete Temp deletes one (the first only by resampling); Add As Temp adds the live or a recent NG picture. End Set asks whether to save; changes go to the parameters and the operation record." "$docs/editor-drawing.png" 1920x700+0+0
    page "$folder" 7 "Alarm" "A part left in the mould or a bad product: the clamp permit is withheld, the alarm output is on, every camera is shown and the alarm pixels flash. Open the safety door and take the part out; closing the door checks again, and a passing check ends the alarm." "$docs/alarm.png"
    page "$folder" 8 "Other alarm decisions" "Tap the camera in alarm, then: Re-detected (check again now); Add As Temp (this picture is good: learn it); Don't Detect (let this mould go unchecked). Each asks for confirmation, follows the password protection and is written to the operation record." "$docs/alarm.png" 1680x1080+0+0
  fi
}

write_pages "$data/help" zh
write_pages "$data/help-en" en
