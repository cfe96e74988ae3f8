#!/usr/bin/env bash
# Writes the help viewer's pages into FOLDER/help (Simplified Chinese) and FOLDER/help-en (every
# other language): screenshots of the running program from docs/ with what the operator does on
# them, and the Modbus registers drawn as a table. The viewer shows the pages in name order
# (page01.png, page02.png, ...) and opens its alarm button on the seventh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
data=${1:?usage: make-help.sh FOLDER}
font=/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc
docs=$root/docs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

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
    "$folder/$(printf 'page%02d.png' "$number")"
}

# table FILE ROWS...: a 1380 x 900 picture of a register table, one row per argument in the form
# "register|meaning"; a row without "|" is a heading.
table() {
  local file=$1 y=70 row
  shift
  local draw=()
  for row in "$@"; do
    if [[ $row == *"|"* ]]; then
      draw+=(-fill white -annotate +40+$y "${row%%|*}" -annotate +300+$y "${row#*|}")
    else
      draw+=(-fill '#FFC107' -annotate +40+$y "$row")
    fi
    y=$((y + 56))
  done
  convert -size 1380x900 xc:'#353D45' -font "$font" -pointsize 32 "${draw[@]}" "$file"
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
    page "$folder" 9 "系统参数" "菜单“系统参数”打开设置（开启密码保护时先登录）。延时：各次检测在开模后等待多久取像（秒）。重检次数、过滤尺寸、报警面积、各项开关。“清零”把计数归零；“系统语言”切换语言后重启；“关闭电源”先保存再关机或重启。按“确定”时确认保存，每项修改写入操作记录；需要重启才生效的修改会提示。" "$docs/settings-1.png"
    page "$folder" 10 "相机参数" "曝光、增益、清晰度、真实度和Gamma一改就作用到相机上，可以边看边调；不保存时恢复原值。“简易显示”让设置窗口变透明，看得到后面的实时画面。“相机切换”换下一台相机；“排序”调整相机在屏幕上的位置（重启后生效）。右边是各检测算法的开关。" "$docs/settings-2.png"
    page "$folder" 11 "输入输出" "输入超时、顶针和合模脉冲、去抖和报警时长；备用输入输出的用途；各输出的初始状态；顶针和合模信号的控制方式；安全门开门解除警报；系统功能（标准、双色机、转盘机、多次检测）和IO通讯口。" "$docs/settings-3.png"
    page "$folder" 12 "高级参数" "参数组：输入名称后“备份”保存当前模具的全部参数和模板，选中后“恢复”（重启）或“删除”；default组不能覆盖或删除。“导出数据”复制到U盘。退出、修改时间、触摸校准。最大偏移、模板张数、图片记录张数等。修改密码：两次输入相同的新密码，按“确定”保存后生效。" "$docs/settings-5.png"
    page "$folder" 13 "操作记录" "左边是日期，今天在最上面；点一天看当天的全部操作：时间、用户级别和内容，最新的在最上面。“清空记录”在确认后删除今天的记录。" "$docs/settings-6.png"
    table "$work/modbus.png" "读取（功能码03）" "0|检测运行：1运行，0停止" "1|停机报警：0无，1第1/3次检测，2第2/4次检测" "2|当前参数组编号" "3|位i：相机i+1有检测没有区域；位15：出厂默认参数" "50-55|总数、NG数、OK数（各32位）" "56+6i …|相机i+1的总数、NG数、OK数" "150-152|上次检测：全部、图像区域、温度区域（1 OK，2 NG）" "153+3i …|相机i+1的上次检测结果" "写入（功能码16）" "0|清零计数（任意值）" "1|切换到该编号的参数组并重启" "2-499|保存，无作用"
    page "$folder" 14 "Modbus通讯" "注塑机控制器或主机通过Modbus TCP读取状态、结果和计数（默认端口502，站号1、0或255）。写寄存器1切换参数组：报警中拒绝（异常码06）；目标参数组有启用的检测没有区域或参数文件无法读取时拒绝（异常码04），什么都不改变。清零和切换写入操作记录，并记下客户端地址。panel.ini 的 modbusWriteClients 只允许列出的地址写入，其他地址写入得到异常码01，读取不受限制。" "$work/modbus.png"
  else
    page "$folder" 1 "Monitoring" "One panel per camera: the live picture with its regions, frame rate, NG and cycle counts, the run status and a large OK or NG. Below the picture the result of each region of the last check. At the bottom the machine's ten inputs and ten outputs, the time and the cycle time." "$docs/screenshot.png"
    page "$folder" 2 "Camera panel" "Tap a camera button or its picture to see that camera alone; All cameras brings every camera back. The small button on the panel's edge folds the result table away." "$docs/screenshot.png" 840x1080+0+0
    page "$folder" 3 "Main menu" "Start and stop detection (stopping asks for confirmation, and for the password when protection is on). Resample: the next checks take new templates, then the area check shows them. Area settings: regions, their parameters and the templates. Snapshots: check once now." "$docs/screenshot.png" 240x1080+1680+0
    page "$folder" 4 "Area settings: drawing" "Choose Template, the camera and the detection. Draw Rectangle or Draw Circle, then drag on the picture; Draw Polygon, tap each corner, then End Polygon; Draw Gesture follows the finger. Regions smaller than 11 pixels are dropped; at most 50 regions per detection." "$docs/editor-drawing.png"
    page "$folder" 5 "Area settings: tuning" "Tap a region to select it: its panel opens beside it. The function button changes the algorithm; the sliders set sensitivity, filter size and alarm area while the cyan pixels show what would alarm. Move U/D/L/R or drag to move it, drag a corner to resize it." "$docs/editor-drawing.png" 1100x700+500+300
    page "$folder" 6 "Templates and pictures" "< and > step through the templates, the recent NG pictures and the OK/NG records. Delete Temp deletes one (the first only by resampling); Add As Temp adds the live or a recent NG picture. End Set asks whether to save; changes go to the parameters and the operation record." "$docs/editor-drawing.png" 1920x700+0+0
    page "$folder" 7 "Alarm" "A part left in the mould or a bad product: the clamp permit is withheld, the alarm output is on, every camera is shown and the alarm pixels flash. Open the safety door and take the part out; closing the door checks again, and a passing check ends the alarm." "$docs/alarm.png"
    page "$folder" 8 "Other alarm decisions" "Tap the camera in alarm, then: Re-detected (check again now); Add As Temp (this picture is good: learn it); Don't Detect (let this mould go unchecked). Each asks for confirmation, follows the password protection and is written to the operation record." "$docs/alarm.png" 1680x1080+0+0
    page "$folder" 9 "System parameters" "System Param opens the settings (log in first when password protection is on). Delays: how long each check waits after the mould opens before it takes its picture (seconds). Re-checks, filter size, alarm area and the switches. Clear resets the counts; System language switches the language and restarts; Power off saves, then shuts down or restarts. OK asks whether to save; every change goes to the operation record, and changes that need a restart say so." "$docs/settings-1.png"
    page "$folder" 10 "Camera parameters" "Exposure, gain, clarity, truth and gamma act on the camera as you change them, so you can watch the picture; declining to save puts the old values back. Simple display makes the settings see-through over the live picture. Switch C goes to the next camera; Order sets each camera's place on the screen (after a restart). On the right the switches of the detection algorithms." "$docs/settings-2.png"
    page "$folder" 11 "Inputs and outputs" "Input timeout, ejector and clamp pulses, debounce and alarm duration; what the spare input and output are used for; the outputs' initial states; how the ejector and clamp signals are controlled; opening the safety door to clear the alarm; the system function (standard, two-colour, turntable, multiple detections) and the IO port." "$docs/settings-3.png"
    page "$folder" 12 "Advanced parameters" "Parameter groups: type a name and Backup keeps every parameter and template of this mould; select one to Restore it (restarts) or Delete it; the default group cannot be overwritten or deleted. Export DT copies the data to a USB stick. Exit, time setting, touch calibration. Offset, template number, picture records and more. Change PWD: type the new password twice; it is kept once OK saves the settings." "$docs/settings-5.png"
    page "$folder" 13 "Operation record" "The days on the left, today first; tap a day to see every operation of it: time, user level and what was done, newest first. Clear record deletes today's record after a confirmation." "$docs/settings-6.png"
    table "$work/modbus.png" "Read (function 03)" "0|Detection running: 1 running, 0 stopped" "1|Alarm stop: 0 none, 1 detection 1/3, 2 detection 2/4" "2|Number of the active parameter group" "3|Bit i: camera i+1 has a detection without regions; bit 15: factory defaults" "50-55|Cycles, NG cycles, OK cycles (32 bits each)" "56+6i ...|Cycles, NG and OK cycles of camera i+1" "150-152|Last check: all, image regions, temperature (1 OK, 2 NG)" "153+3i ...|Last check of camera i+1" "Write (function 16)" "0|Clear the counts (any value)" "1|Switch to the parameter group of that number and restart" "2-499|Stored, no effect"
    page "$folder" 14 "Modbus" "The machine controller or a host reads state, results and counts over Modbus TCP (port 502, unit 1, 0 or 255 by default). Writing register 1 switches the parameter group: refused during an alarm (exception 06), and when the group has an enabled detection without regions or its parameter file cannot be read (exception 04); nothing changes then. Clearing and switching go into the operation record with the client's address. modbusWriteClients in panel.ini lets only the listed addresses write; others get exception 01. Reading is open to all." "$work/modbus.png"
  fi
}

write_pages "$data/help" zh
write_pages "$data/help-en" en
