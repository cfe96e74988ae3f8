<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>QObject</name>
    <message>
        <source>此功能稍后提供</source>
        <translation>Available later</translation>
    </message>
    <message>
        <source>请选择时间！</source>
        <translation>Please choose a time!</translation>
    </message>
    <message>
        <source>系统正在初始化，请稍后......</source>
        <translation>The system is initializing, please wait...</translation>
    </message>
    <message>
        <source>参数组名称为空，请确认输入！</source>
        <translation>The parameter group name is empty, please check the input!</translation>
    </message>
    <message>
        <source>确定要进行参数组备份？</source>
        <translation>Back up the parameter group?</translation>
    </message>
    <message>
        <source>参数组名称已存在，是否覆盖？</source>
        <translation>The parameter group name already exists. Overwrite it?</translation>
    </message>
    <message>
        <source>确定要还原此参数组并重启？</source>
        <translation>Restore this parameter group and restart?</translation>
    </message>
    <message>
        <source>参数组还原为%1</source>
        <translation>Parameter group restored to %1</translation>
    </message>
    <message>
        <source>确定要删除此参数组？</source>
        <translation>Delete this parameter group?</translation>
    </message>
    <message>
        <source>重置参数</source>
        <translation>Reset parameters</translation>
    </message>
    <message>
        <source>程序启动，相机数%1</source>
        <translation>The system is ready, %1 cameras</translation>
    </message>
    <message>
        <source>没有检测到可用的摄像机，请检查连线！&#13;
是否清除相机SN码？</source>
        <translation>No camera was found, please check the connection!&#13;
Clear the camera serial numbers?</translation>
    </message>
    <message>
        <source>相机个数已变化，请检查连线！
是否清除相机SN码？</source>
        <translation>The number of cameras has changed, please check the connection!
Clear the camera serial numbers?</translation>
    </message>
    <message>
        <source>相机排序</source>
        <translation>Camera order</translation>
    </message>
    <message>
        <source>屏幕%1号相机切换成：</source>
        <translation>Screen camera %1 shows:</translation>
    </message>
    <message>
        <source>%1号重复设置，请重新修改！</source>
        <translation>No. %1 is chosen twice, please change it!</translation>
    </message>
    <message>
        <source>%1号相机第%2次掉线, %3</source>
        <translation>Camera %1 lost for the %2. time, %3</translation>
    </message>
    <message>
        <source>%1号相机%2，重连成功</source>
        <translation>Camera %1 %2 reconnected</translation>
    </message>
    <message>
        <source>警告：相机丢失，请检查连线！</source>
        <translation>Warning: a camera is unavailable, please check the connection!</translation>
    </message>
    <message>
        <source>温度警报</source>
        <translation>Temperature alarm</translation>
    </message>
    <message>
        <source>发射率</source>
        <translation>Emissivity</translation>
    </message>
    <message>
        <source>温度补偿</source>
        <translation>Temperature compensation</translation>
    </message>
    <message>
        <source>低温警报</source>
        <translation>Low temperature alarm</translation>
    </message>
    <message>
        <source>温度类型</source>
        <translation>Temperature type</translation>
    </message>
    <message>
        <source>高温警报</source>
        <translation>High temperature alarm</translation>
    </message>
    <message>
        <source>反射温度</source>
        <translation>Reflected temperature</translation>
    </message>
    <message>
        <source>注意：温度检测算法最多有10个顶点！</source>
        <translation>Note: a temperature region has at most 10 vertices!</translation>
    </message>
    <message>
        <source>相机参数文件打开错误！</source>
        <translation>Camera parameter file error!</translation>
    </message>
    <message>
        <source>区域总个数到达上限，
您可以先删除再添加！</source>
        <translation>The number of regions is at its limit,
please delete one before adding!</translation>
    </message>
    <message>
        <source>注意：多边形区域最多有20个顶点！</source>
        <translation>Note: a polygon region has at most 20 vertices!</translation>
    </message>
    <message>
        <source>确定要复制选中区域？</source>
        <translation>Copy the selected region?</translation>
    </message>
    <message>
        <source>确定要删除全部区域？</source>
        <translation>Delete all regions?</translation>
    </message>
    <message>
        <source>开模终</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>托退终</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>保留</source>
        <translation>Reserved</translation>
    </message>
    <message>
        <source>合模</source>
        <translation>Clamp</translation>
    </message>
    <message>
        <source>顶针</source>
        <translation>Ejector</translation>
    </message>
    <message>
        <source>成品检测</source>
        <translation>Product detection</translation>
    </message>
    <message>
        <source>模腔检测</source>
        <translation>Mould detection</translation>
    </message>
    <message>
        <source>%1号相机 %2 %3</source>
        <translation>Camera %1 %2 %3</translation>
    </message>
    <message>
        <source>%1号相机无法判定</source>
        <translation>Camera %1 could not be judged</translation>
    </message>
    <message>
        <source>成品</source>
        <translation>Product</translation>
    </message>
    <message>
        <source>模腔</source>
        <translation>Mould</translation>
    </message>
    <message>
        <source>左成品</source>
        <translation>Left product</translation>
    </message>
    <message>
        <source>左模腔</source>
        <translation>Left mould</translation>
    </message>
    <message>
        <source>右成品</source>
        <translation>Right product</translation>
    </message>
    <message>
        <source>右模腔</source>
        <translation>Right mould</translation>
    </message>
    <message>
        <source>一次</source>
        <translation>1st</translation>
    </message>
    <message>
        <source>二次</source>
        <translation>2nd</translation>
    </message>
    <message>
        <source>三次</source>
        <translation>3rd</translation>
    </message>
    <message>
        <source>四次</source>
        <translation>4th</translation>
    </message>
    <message>
        <source>五次</source>
        <translation>5th</translation>
    </message>
    <message>
        <source>六次</source>
        <translation>6th</translation>
    </message>
    <message>
        <source>七次</source>
        <translation>7th</translation>
    </message>
    <message>
        <source>八次</source>
        <translation>8th</translation>
    </message>
    <message>
        <source>取样中</source>
        <translation>Sampling</translation>
    </message>
    <message>
        <source>停止中</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>检测中</source>
        <translation>Detecting</translation>
    </message>
    <message>
        <source>检测完</source>
        <translation>Detected</translation>
    </message>
    <message>
        <source>等待中</source>
        <translation>Waiting</translation>
    </message>
    <message>
        <source>手动设置开始检测</source>
        <translation>Detection started manually</translation>
    </message>
    <message>
        <source>确定要停止检测吗？</source>
        <translation>Stop the detection?</translation>
    </message>
    <message>
        <source>手动设置停止检测</source>
        <translation>Detection stopped manually</translation>
    </message>
    <message>
        <source>警告：此次检测没有启用！</source>
        <translation>Warning: this detection is not enabled!</translation>
    </message>
    <message>
        <source>移左止</source>
        <translation>Left end</translation>
    </message>
    <message>
        <source>转模</source>
        <translation>Transfer mould</translation>
    </message>
    <message>
        <source>左模</source>
        <translation>Left mould</translation>
    </message>
    <message>
        <source>启动键</source>
        <translation>Start key</translation>
    </message>
    <message>
        <source>右模</source>
        <translation>Right mould</translation>
    </message>
    <message>
        <source>移右止</source>
        <translation>Right end</translation>
    </message>
    <message>
        <source>不切</source>
        <translation>No cut</translation>
    </message>
    <message>
        <source>全切</source>
        <translation>Cut all</translation>
    </message>
    <message>
        <source>切自身</source>
        <translation>Cut own</translation>
    </message>
    <message>
        <source>NG切</source>
        <translation>Cut on NG</translation>
    </message>
    <message>
        <source>IO设置</source>
        <translation>IO settings</translation>
    </message>
    <message>
        <source>%1次检测</source>
        <translation>%1 detections</translation>
    </message>
    <message>
        <source>按顺序</source>
        <translation>In order</translation>
    </message>
    <message>
        <source>复位</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>最后一次检测未选择</source>
        <translation>No output is selected for the last detection</translation>
    </message>
    <message>
        <source>是否要保存参数</source>
        <translation>Save the parameters?</translation>
    </message>
    <message>
        <source>IO设置没有保存：%1</source>
        <translation>The IO settings were not saved: %1</translation>
    </message>
    <message>
        <source>IO名称</source>
        <translation>IO names</translation>
    </message>
    <message>
        <source>输入%1</source>
        <translation>Input %1</translation>
    </message>
    <message>
        <source>输出%1</source>
        <translation>Output %1</translation>
    </message>
    <message>
        <source>输入</source>
        <translation>Inputs</translation>
    </message>
    <message>
        <source>输出</source>
        <translation>Outputs</translation>
    </message>
    <message>
        <source>%1号相机、</source>
        <translation>Camera %1,</translation>
    </message>
    <message>
        <source> 报警</source>
        <translation> alarm</translation>
    </message>
    <message>
        <source>自动条目,生成新的数据库</source>
        <translation>Automatic entry, new database created</translation>
    </message>
    <message>
        <source>NG记录共%1张图片 当前为第%2张 %3</source>
        <translation>NG records: %1 pictures, showing %2 %3</translation>
    </message>
    <message>
        <source>OK记录共%1张图片 当前为第%2张 %3</source>
        <translation>OK records: %1 pictures, showing %2 %3</translation>
    </message>
    <message>
        <source>确定要导出数据？</source>
        <translation>Export the data?</translation>
    </message>
    <message>
        <source>找不到U盘，是否插入U盘重试？</source>
        <translation>No USB stick found. Insert one and try again?</translation>
    </message>
    <message>
        <source>导出成功！</source>
        <translation>Data exported!</translation>
    </message>
    <message>
        <source>结果统计文件错误，请还原
参数组或联系供应商！</source>
        <translation>Result statistics file error, please restore
the parameter group or contact the supplier!</translation>
    </message>
    <message>
        <source>生产统计</source>
        <translation>Production statistics</translation>
    </message>
    <message>
        <source>相机号</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>检测号</source>
        <translation>Detection</translation>
    </message>
    <message>
        <source>区域号</source>
        <translation>Region</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>日期时间</source>
        <translation>Date and time</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>导出数据</source>
        <translation>Export data</translation>
    </message>
    <message>
        <source>数据加载中</source>
        <translation>Loading data</translation>
    </message>
    <message>
        <source>时间检索不能为空</source>
        <translation>The time range must not be empty</translation>
    </message>
    <message>
        <source>请先选择导出路径</source>
        <translation>Please choose the export folder first</translation>
    </message>
    <message>
        <source>确定是否导出</source>
        <translation>Export now?</translation>
    </message>
    <message>
        <source>数据导出完成</source>
        <translation>Data export finished</translation>
    </message>
    <message>
        <source>数据还未加载完成..</source>
        <translation>The data are still loading..</translation>
    </message>
    <message>
        <source>温度波形图</source>
        <translation>Temperature chart</translation>
    </message>
    <message>
        <source>%1号相机</source>
        <translation>Camera %1</translation>
    </message>
    <message>
        <source>%1 号检测</source>
        <translation>Detection %1</translation>
    </message>
    <message>
        <source>%1 号区域</source>
        <translation>Region %1</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>定时记录</source>
        <translation>Regular recording</translation>
    </message>
    <message>
        <source>分钟</source>
        <translation>min</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>上一个导出任务未完成</source>
        <translation>The previous export has not finished</translation>
    </message>
    <message>
        <source>温度°C</source>
        <translation>Temperature °C</translation>
    </message>
    <message>
        <source>日期:%1
温度:%2</source>
        <translation>Date: %1
Temperature: %2</translation>
    </message>
    <message>
        <source>实时</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>还原</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>区域移动</source>
        <translation>Pan</translation>
    </message>
    <message>
        <source>显示标签</source>
        <translation>Show labels</translation>
    </message>
    <message>
        <source>检测计数已被清零</source>
        <translation>The count has been cleared</translation>
    </message>
    <message>
        <source>开启IOT模块</source>
        <translation>IoT module</translation>
    </message>
    <message>
        <source>启用IOT服务</source>
        <translation>Enable IoT service</translation>
    </message>
    <message>
        <source>设备名称</source>
        <translation>Device name</translation>
    </message>
    <message>
        <source>不上传图片</source>
        <translation>No pictures</translation>
    </message>
    <message>
        <source>上传NG图</source>
        <translation>Upload NG pictures</translation>
    </message>
    <message>
        <source>连接状态</source>
        <translation>Connection state</translation>
    </message>
    <message>
        <source>设备二维码</source>
        <translation>Device QR code</translation>
    </message>
    <message>
        <source>未启动</source>
        <translation>Not started</translation>
    </message>
    <message>
        <source>启动失败</source>
        <translation>Start failed</translation>
    </message>
    <message>
        <source>设备离线</source>
        <translation>Device offline</translation>
    </message>
    <message>
        <source>连接成功</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>, 已经绑定</source>
        <translation>, bound</translation>
    </message>
    <message>
        <source>, 未绑定</source>
        <translation>, not bound</translation>
    </message>
    <message>
        <source>下载成功
重启后自动更新</source>
        <translation>Download succeeded
The update is applied after a restart</translation>
    </message>
    <message>
        <source>上一页</source>
        <translation>Previous page</translation>
    </message>
    <message>
        <source>下一页</source>
        <translation>Next page</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>是</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>否</source>
        <translation>No</translation>
    </message>
    <message>
        <source>网络异常无法访问</source>
        <translation>Network error, the server cannot be reached</translation>
    </message>
    <message>
        <source>版本库</source>
        <translation>Version library</translation>
    </message>
    <message>
        <source>是否开始下载该版本?</source>
        <translation>Download this version?</translation>
    </message>
    <message>
        <source>下载中...</source>
        <translation>Downloading...</translation>
    </message>
    <message>
        <source>下载失败</source>
        <translation>Download failed</translation>
    </message>
    <message>
        <source>选择投影数据文件目录</source>
        <translation>Choose the update package</translation>
    </message>
    <message>
        <source>确定要更新程序？</source>
        <translation>Update the program?</translation>
    </message>
    <message>
        <source>高级用户</source>
        <translation>Advanced</translation>
    </message>
    <message>
        <source>初级用户</source>
        <translation>Primary</translation>
    </message>
    <message>
        <source>未登录</source>
        <translation>Not logged in</translation>
    </message>
    <message>
        <source>相机%1</source>
        <translation>Camera %1</translation>
    </message>
    <message>
        <source>相机%1连接断开</source>
        <translation>Camera %1 disconnected</translation>
    </message>
    <message>
        <source>相机%1无图像</source>
        <translation>Camera %1: no image</translation>
    </message>
    <message>
        <source>模板数 %1 / %2   %3</source>
        <translation>Templates %1 / %2   %3</translation>
    </message>
    <message>
        <source>帧率 </source>
        <translation>FPS </translation>
    </message>
    <message>
        <source>NG数 </source>
        <translation>NG </translation>
    </message>
    <message>
        <source>总数 </source>
        <translation>Total </translation>
    </message>
    <message>
        <source>此相机未启用！</source>
        <translation>This camera is not enabled!</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>检测工具</source>
        <translation>Tool</translation>
    </message>
    <message>
        <source>下限</source>
        <translation>Lower</translation>
    </message>
    <message>
        <source>上限</source>
        <translation>Upper</translation>
    </message>
    <message>
        <source>检测值</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>斑点检测</source>
        <translation>Spot detection</translation>
    </message>
    <message>
        <source>忽略区域</source>
        <translation>Ignore area</translation>
    </message>
    <message>
        <source>目标定位</source>
        <translation>Target positioning</translation>
    </message>
    <message>
        <source>黑斑面积</source>
        <translation>Black spot area</translation>
    </message>
    <message>
        <source>白斑面积</source>
        <translation>White spot area</translation>
    </message>
    <message>
        <source>相似度</source>
        <translation>Similarity</translation>
    </message>
    <message>
        <source>白斑个数</source>
        <translation>White spot count</translation>
    </message>
    <message>
        <source>温度报警</source>
        <translation>Temperature alarm</translation>
    </message>
    <message>
        <source>角度矫正</source>
        <translation>Angle correction</translation>
    </message>
    <message>
        <source>快速角度校正</source>
        <translation>Fast angle correction</translation>
    </message>
    <message>
        <source>缺陷检测</source>
        <translation>Defect detection</translation>
    </message>
    <message>
        <source>灵敏度、过滤尺寸、报警面积值越小，精度越高</source>
        <translation>The smaller the sensitivity, filter size and alarm area, the finer the detection</translation>
    </message>
    <message>
        <source>过滤尺寸</source>
        <translation>Filter size</translation>
    </message>
    <message>
        <source>报警面积</source>
        <translation>Alarm area</translation>
    </message>
    <message>
        <source>开始检测</source>
        <translation>Start Detection</translation>
    </message>
    <message>
        <source>停止检测</source>
        <translation>Stop Detection</translation>
    </message>
    <message>
        <source>系统参数</source>
        <translation>System Param</translation>
    </message>
    <message>
        <source>重新取样</source>
        <translation>Resample</translation>
    </message>
    <message>
        <source>区域设置</source>
        <translation>Area Settings</translation>
    </message>
    <message>
        <source>模腔手动抓拍</source>
        <translation>Mould snapshot</translation>
    </message>
    <message>
        <source>成品手动抓拍</source>
        <translation>Product snapshot</translation>
    </message>
    <message>
        <source>抓拍</source>
        <translation>Snap</translation>
    </message>
    <message>
        <source>确定要重新进行模板采样？</source>
        <translation>Resample the templates?</translation>
    </message>
    <message>
        <source>重新进行模板采样</source>
        <translation>Resampling templates</translation>
    </message>
    <message>
        <source>生产统计未启用
请前往高级参数设置</source>
        <translation>Production statistics are not enabled
See the advanced parameters</translation>
    </message>
    <message>
        <source>温度波形图未启用
请前往高级参数设置</source>
        <translation>The temperature chart is not enabled
See the advanced parameters</translation>
    </message>
    <message>
        <source>周期%1秒</source>
        <translation>Cycle %1 s</translation>
    </message>
    <message>
        <source>上一步</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>下一步</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>警报操作</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Return</translation>
    </message>
    <message>
        <source>隐藏设置</source>
        <translation>Hide Set</translation>
    </message>
    <message>
        <source>整体移动</source>
        <translation>All Move</translation>
    </message>
    <message>
        <source>单移/显示</source>
        <translation>Single Move</translation>
    </message>
    <message>
        <source>模板</source>
        <translation>Template</translation>
    </message>
    <message>
        <source>实时画面</source>
        <translation>Live image</translation>
    </message>
    <message>
        <source>最近NG图</source>
        <translation>Recent NG</translation>
    </message>
    <message>
        <source>OK图片记录</source>
        <translation>OK records</translation>
    </message>
    <message>
        <source>NG图片记录</source>
        <translation>NG records</translation>
    </message>
    <message>
        <source>    %1 号相机</source>
        <translation>    Camera %1</translation>
    </message>
    <message>
        <source>全部相机</source>
        <translation>All cameras</translation>
    </message>
    <message>
        <source>    %1检测</source>
        <translation>    %1 detection</translation>
    </message>
    <message>
        <source>完成设定</source>
        <translation>End Set</translation>
    </message>
    <message>
        <source>不检测此模</source>
        <translation>Don&apos;t Detect</translation>
    </message>
    <message>
        <source>添加为模板</source>
        <translation>Add As Temp</translation>
    </message>
    <message>
        <source>删除其余模板</source>
        <translation>Del Other Temps</translation>
    </message>
    <message>
        <source>图片浏览</source>
        <translation>Pictures</translation>
    </message>
    <message>
        <source>实时↔模板</source>
        <translation>Live↔Temp</translation>
    </message>
    <message>
        <source>画矩形</source>
        <translation>Draw Rectangle</translation>
    </message>
    <message>
        <source>画圆形</source>
        <translation>Draw Circle</translation>
    </message>
    <message>
        <source>画多边形</source>
        <translation>Draw Polygon</translation>
    </message>
    <message>
        <source>结束多边形</source>
        <translation>End Polygon</translation>
    </message>
    <message>
        <source>画手势区域</source>
        <translation>Draw Gesture</translation>
    </message>
    <message>
        <source>复制当前区域</source>
        <translation>Copy Current</translation>
    </message>
    <message>
        <source>删除选中区域</source>
        <translation>Delete Region</translation>
    </message>
    <message>
        <source>删除全部区域</source>
        <translation>Delete All</translation>
    </message>
    <message>
        <source>删除当前模板</source>
        <translation>Delete Temp</translation>
    </message>
    <message>
        <source>重新检测</source>
        <translation>Re-detect</translation>
    </message>
    <message>
        <source>%1最近NG %2 / %3</source>
        <translation>%1 recent NG %2 / %3</translation>
    </message>
    <message>
        <source>OK记录共0张图片</source>
        <translation>OK records: no pictures</translation>
    </message>
    <message>
        <source>NG记录共0张图片</source>
        <translation>NG records: no pictures</translation>
    </message>
    <message>
        <source>此相机未启用</source>
        <translation>This camera is not enabled</translation>
    </message>
    <message>
        <source>注意: 两次检测参数一致已启用，以成品参
数为准，无需设置模腔检测的参数！</source>
        <translation>Note: both detections share the product
parameters; the mould detection needs no settings!</translation>
    </message>
    <message>
        <source>注意: 左右模检测参数一致已启用，以左模参数为准，无需设置右模的参数！</source>
        <translation>Note: both sides share the left parameters; the right mould needs no settings!</translation>
    </message>
    <message>
        <source>角度校正</source>
        <translation>Angle correction</translation>
    </message>
    <message>
        <source>参数切换</source>
        <translation>Param Switch</translation>
    </message>
    <message>
        <source>最小灰度</source>
        <translation>Min Gray</translation>
    </message>
    <message>
        <source>最大灰度</source>
        <translation>Max Gray</translation>
    </message>
    <message>
        <source>左上点</source>
        <translation>Top left</translation>
    </message>
    <message>
        <source>右下点</source>
        <translation>Bottom right</translation>
    </message>
    <message>
        <source>圆心</source>
        <translation>Centre</translation>
    </message>
    <message>
        <source>外半径</source>
        <translation>Outer R</translation>
    </message>
    <message>
        <source>内半径</source>
        <translation>Inner R</translation>
    </message>
    <message>
        <source>第 %1 点</source>
        <translation>Point %1</translation>
    </message>
    <message>
        <source>切换区域</source>
        <translation>Next Region</translation>
    </message>
    <message>
        <source>上移</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>下移</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>左移</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>右移</source>
        <translation>Right</translation>
    </message>
    <message>
        <source> 灵敏度 </source>
        <translation> Sensitivity </translation>
    </message>
    <message>
        <source>最小面积</source>
        <translation>Min Area</translation>
    </message>
    <message>
        <source>最大面积</source>
        <translation>Max Area</translation>
    </message>
    <message>
        <source> 保    留 </source>
        <translation> Reserved </translation>
    </message>
    <message>
        <source>最少匹配</source>
        <translation>Least Match</translation>
    </message>
    <message>
        <source>最小分数</source>
        <translation>Min Score</translation>
    </message>
    <message>
        <source>报警个数</source>
        <translation>Alarm count</translation>
    </message>
    <message>
        <source>没有选中区域！</source>
        <translation>No region is selected!</translation>
    </message>
    <message>
        <source>确定要删除选中区域？</source>
        <translation>Delete the selected region?</translation>
    </message>
    <message>
        <source>确定要删除当前模板？</source>
        <translation>Delete the current template?</translation>
    </message>
    <message>
        <source>%1号相机删除第%2张模板</source>
        <translation>Camera %1 deleted template %2</translation>
    </message>
    <message>
        <source>删除所有模板</source>
        <translation>Delete all templates</translation>
    </message>
    <message>
        <source>提示：请切换到报警的相机再进行操作！</source>
        <translation>Tip: please switch to the alarm camera first!</translation>
    </message>
    <message>
        <source>先开安全门才能解除警报</source>
        <translation>Open the safety door first to clear the alarm</translation>
    </message>
    <message>
        <source>警告：模板最大张数为1，无法添加模板！</source>
        <translation>Warning: the maximum number of templates is 1, no template can be added!</translation>
    </message>
    <message>
        <source>确定要添加到模板库？</source>
        <translation>Add to the template library?</translation>
    </message>
    <message>
        <source>%1号相机添加了一张模板</source>
        <translation>Camera %1 added a template</translation>
    </message>
    <message>
        <source>确定所有相机都不要检测本模？</source>
        <translation>Skip this mould on all cameras?</translation>
    </message>
    <message>
        <source>所有相机都不检测本模</source>
        <translation>All cameras skip this mould</translation>
    </message>
    <message>
        <source>确定相机%1不要检测本模？</source>
        <translation>Skip this mould on camera %1?</translation>
    </message>
    <message>
        <source>%1号相机不检测本模</source>
        <translation>Camera %1 skips this mould</translation>
    </message>
    <message>
        <source>是否保存参数的修改？</source>
        <translation>Save the parameter changes?</translation>
    </message>
    <message>
        <source>%1号相机%2检测</source>
        <translation>Camera %1 %2 detection </translation>
    </message>
    <message>
        <source>增加了%1区域%2，功能是%3</source>
        <translation>Added %1 region %2, function %3</translation>
    </message>
    <message>
        <source>矩形</source>
        <translation>rectangular</translation>
    </message>
    <message>
        <source>圆形</source>
        <translation>circular</translation>
    </message>
    <message>
        <source>多边形</source>
        <translation>polygon</translation>
    </message>
    <message>
        <source>斑点检测，最小灰度为%1，最大灰度为%2，最小面积为%3，最大面积为%4</source>
        <translation>Spot detection, minimum grey %1, maximum grey %2, minimum area %3, maximum area %4</translation>
    </message>
    <message>
        <source>缺陷检测，灵敏度为%1，过滤尺寸为%2，报警面积为%3</source>
        <translation>Defect detection, sensitivity %1, filter size %2, alarm area %3</translation>
    </message>
    <message>
        <source>目标定位，搜索速度为%1，定位精度为%2，最少匹配为%3</source>
        <translation>Target positioning, search speed %1, accuracy %2, least match %3</translation>
    </message>
    <message>
        <source>温度警报，低温警报为%1，高温警报为%2，发射率为%3，温度类型为%4，发射温度%5，温度补偿%6</source>
        <translation>Temperature alarm, low alarm %1, high alarm %2, emissivity %3, temperature type %4, reflected temperature %5, compensation %6</translation>
    </message>
    <message>
        <source>删除了%1区域%2，功能是%3</source>
        <translation>Deleted %1 region %2, function %3</translation>
    </message>
    <message>
        <source>修改了%1区域%2，%3%4%5</source>
        <translation>Changed %1 region %2, %3%4%5</translation>
    </message>
    <message>
        <source>功能从</source>
        <translation>function changed from </translation>
    </message>
    <message>
        <source>改为</source>
        <translation> to </translation>
    </message>
    <message>
        <source>功能是</source>
        <translation>function </translation>
    </message>
    <message>
        <source>斑点检测%1%2%3%4</source>
        <translation>Spot detection%1%2%3%4</translation>
    </message>
    <message>
        <source>，最小灰度从%1改为%2</source>
        <translation>, minimum grey changed from %1 to %2</translation>
    </message>
    <message>
        <source>，最大灰度从%1改为%2</source>
        <translation>, maximum grey changed from %1 to %2</translation>
    </message>
    <message>
        <source>，最小面积从%1改为%2</source>
        <translation>, minimum area changed from %1 to %2</translation>
    </message>
    <message>
        <source>，最大面积从%1改为%2</source>
        <translation>, maximum area changed from %1 to %2</translation>
    </message>
    <message>
        <source>目标定位%1%2%3</source>
        <translation>Target positioning%1%2%3</translation>
    </message>
    <message>
        <source>，搜索速度从%1改为%2</source>
        <translation>, search speed changed from %1 to %2</translation>
    </message>
    <message>
        <source>，定位精度从%1改为%2</source>
        <translation>, accuracy changed from %1 to %2</translation>
    </message>
    <message>
        <source>，最少匹配从%1改为%2</source>
        <translation>, least match changed from %1 to %2</translation>
    </message>
    <message>
        <source>缺陷检测%1%2%3</source>
        <translation>Defect detection%1%2%3</translation>
    </message>
    <message>
        <source>，灵敏度从%1改为%2</source>
        <translation>, sensitivity changed from %1 to %2</translation>
    </message>
    <message>
        <source>，面积从%1改为%2</source>
        <translation>, area changed from %1 to %2</translation>
    </message>
    <message>
        <source>，最小尺寸从%1改为%2</source>
        <translation>, minimum size changed from %1 to %2</translation>
    </message>
    <message>
        <source>温度警报%1%2%3%4%5%6</source>
        <translation>Temperature alarm%1%2%3%4%5%6</translation>
    </message>
    <message>
        <source>，低温警报从%1改为%2</source>
        <translation>, low temperature alarm changed from %1 to %2</translation>
    </message>
    <message>
        <source>，高温警报从%1改为%2</source>
        <translation>, high temperature alarm changed from %1 to %2</translation>
    </message>
    <message>
        <source>，发射率从%1改为%2</source>
        <translation>, emissivity changed from %1 to %2</translation>
    </message>
    <message>
        <source>，温度类型从%1改为%2</source>
        <translation>, temperature type changed from %1 to %2</translation>
    </message>
    <message>
        <source>，反射温度从%1改为%2</source>
        <translation>, reflected temperature changed from %1 to %2</translation>
    </message>
    <message>
        <source>，温度补偿从%1改为%2</source>
        <translation>, temperature compensation changed from %1 to %2</translation>
    </message>
    <message>
        <source>，检测位置被修改</source>
        <translation>, detection position changed</translation>
    </message>
    <message>
        <source>最近NG</source>
        <translation>Recent NG</translation>
    </message>
    <message>
        <source>OK记录</source>
        <translation>OK records</translation>
    </message>
    <message>
        <source>NG记录</source>
        <translation>NG records</translation>
    </message>
    <message>
        <source>·图片类型</source>
        <translation>·Pictures</translation>
    </message>
    <message>
        <source>·相机</source>
        <translation>·Camera</translation>
    </message>
    <message>
        <source>·检测类型</source>
        <translation>·Detection</translation>
    </message>
    <message>
        <source>检测</source>
        <translation> detection</translation>
    </message>
    <message>
        <source>共0张图片</source>
        <translation>no pictures</translation>
    </message>
    <message>
        <source>参数设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>相机参数</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>输入输出</source>
        <translation>Inputs and outputs</translation>
    </message>
    <message>
        <source>网络设置</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>高级参数</source>
        <translation>Advanced</translation>
    </message>
    <message>
        <source>操作记录</source>
        <translation>Operation record</translation>
    </message>
    <message>
        <source>延时参数</source>
        <translation>Delays</translation>
    </message>
    <message>
        <source>成品延时</source>
        <translation>Product delay</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>s</translation>
    </message>
    <message>
        <source>模腔延时</source>
        <translation>Mould delay</translation>
    </message>
    <message>
        <source>三次延时</source>
        <translation>3rd delay</translation>
    </message>
    <message>
        <source>四次延时</source>
        <translation>4th delay</translation>
    </message>
    <message>
        <source>打开相机盖延时参数</source>
        <translation>Camera cover opening delays</translation>
    </message>
    <message>
        <source>一次延时</source>
        <translation>1st delay</translation>
    </message>
    <message>
        <source>二次延时</source>
        <translation>2nd delay</translation>
    </message>
    <message>
        <source>NG时自动重检次数</source>
        <translation>Automatic re-checks after NG</translation>
    </message>
    <message>
        <source>模腔重检</source>
        <translation>Mould re-checks</translation>
    </message>
    <message>
        <source>功能设置</source>
        <translation>Function settings</translation>
    </message>
    <message>
        <source>参数开关</source>
        <translation>Switches</translation>
    </message>
    <message>
        <source>启用成品检测</source>
        <translation>Enable product detection</translation>
    </message>
    <message>
        <source>启用二次检测</source>
        <translation>Enable second detection</translation>
    </message>
    <message>
        <source>半自动</source>
        <translation>Semi-automatic</translation>
    </message>
    <message>
        <source>运动矫正</source>
        <translation>Motion correction</translation>
    </message>
    <message>
        <source>模腔参数同步成品参数</source>
        <translation>Mould parameters follow product parameters</translation>
    </message>
    <message>
        <source>启用密码保护</source>
        <translation>Enable password protection</translation>
    </message>
    <message>
        <source>模板自动更新</source>
        <translation>Template auto update</translation>
    </message>
    <message>
        <source>参数管理</source>
        <translation>Parameter management</translation>
    </message>
    <message>
        <source>计数清零</source>
        <translation>Reset counts</translation>
    </message>
    <message>
        <source>清零</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>系统语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>日文</source>
        <translation>日本語</translation>
    </message>
    <message>
        <source>电源管理</source>
        <translation>Power</translation>
    </message>
    <message>
        <source>关闭电源</source>
        <translation>Power off</translation>
    </message>
    <message>
        <source>启用一次检测</source>
        <translation>Enable first detection</translation>
    </message>
    <message>
        <source>%1 号相机</source>
        <translation>Camera %1</translation>
    </message>
    <message>
        <source>启用</source>
        <translation>Enabled</translation>
    </message>
    <message>
        <source>恢复默认</source>
        <translation>Restore defaults</translation>
    </message>
    <message>
        <source>一键曝光</source>
        <translation>Auto exposure</translation>
    </message>
    <message>
        <source>简易显示</source>
        <translation>Simple display</translation>
    </message>
    <message>
        <source>完整显示</source>
        <translation>Full display</translation>
    </message>
    <message>
        <source>相机切换</source>
        <translation>Next camera</translation>
    </message>
    <message>
        <source>曝光时间</source>
        <translation>Exposure</translation>
    </message>
    <message>
        <source>增益调节</source>
        <translation>Gain</translation>
    </message>
    <message>
        <source>清晰度</source>
        <translation>Sharpness</translation>
    </message>
    <message>
        <source>大气温度</source>
        <translation>Ambient temperature</translation>
    </message>
    <message>
        <source>真实度</source>
        <translation>Contrast</translation>
    </message>
    <message>
        <source>温度范围</source>
        <translation>Temperature range</translation>
    </message>
    <message>
        <source>目标距离</source>
        <translation>Target distance</translation>
    </message>
    <message>
        <source>采集速度</source>
        <translation>Acquisition speed</translation>
    </message>
    <message>
        <source>水平镜像</source>
        <translation>Mirror horizontally</translation>
    </message>
    <message>
        <source>垂直镜像</source>
        <translation>Mirror vertically</translation>
    </message>
    <message>
        <source>连续采集定时检测</source>
        <translation>Continuous acquisition, timed detection</translation>
    </message>
    <message>
        <source>排序</source>
        <translation>Order</translation>
    </message>
    <message>
        <source>报警时长</source>
        <translation>Alarm duration</translation>
    </message>
    <message>
        <source>参数调整</source>
        <translation>Adjustments</translation>
    </message>
    <message>
        <source>检测信号分离</source>
        <translation>Separate detection signals</translation>
    </message>
    <message>
        <source>温度检测报警不停机</source>
        <translation>Temperature alarm does not stop the machine</translation>
    </message>
    <message>
        <source>系统功能</source>
        <translation>Machine type</translation>
    </message>
    <message>
        <source>  标准</source>
        <translation>  Standard</translation>
    </message>
    <message>
        <source> 双色机</source>
        <translation> Two-colour</translation>
    </message>
    <message>
        <source> 转盘机</source>
        <translation> Turntable</translation>
    </message>
    <message>
        <source>多次检测</source>
        <translation>Multiple detections</translation>
    </message>
    <message>
        <source>通讯端口</source>
        <translation>Serial port</translation>
    </message>
    <message>
        <source>IOT服务</source>
        <translation>IoT service</translation>
    </message>
    <message>
        <source>API服务</source>
        <translation>API service</translation>
    </message>
    <message>
        <source>参数组</source>
        <translation>Parameter groups</translation>
    </message>
    <message>
        <source>参数编辑</source>
        <translation>Parameter editing</translation>
    </message>
    <message>
        <source>新密码</source>
        <translation>New password</translation>
    </message>
    <message>
        <source>确认密码</source>
        <translation>Confirm password</translation>
    </message>
    <message>
        <source>显示缺陷算法参数说明</source>
        <translation>Explain the defect parameters</translation>
    </message>
    <message>
        <source>图像放大缩小</source>
        <translation>Image zoom</translation>
    </message>
    <message>
        <source>确定要恢复默认设置吗</source>
        <translation>Restore the default settings?</translation>
    </message>
    <message>
        <source>确定要清零计数吗？</source>
        <translation>Clear the counts?</translation>
    </message>
    <message>
        <source>确定要关闭电源？</source>
        <translation>Power off?</translation>
    </message>
    <message>
        <source>手动关闭电源</source>
        <translation>Power turned off manually</translation>
    </message>
    <message>
        <source>是否重启系统？</source>
        <translation>Restart the system?</translation>
    </message>
    <message>
        <source>确定要退出监视器系统？</source>
        <translation>Exit the monitor system?</translation>
    </message>
    <message>
        <source>手动退出监视系统</source>
        <translation>Monitor system exited manually</translation>
    </message>
    <message>
        <source>请点击&quot;确定&quot;退出</source>
        <translation>Please press &quot;OK&quot; to exit</translation>
    </message>
    <message>
        <source>确定修改时间并重启?</source>
        <translation>Change the time and restart?</translation>
    </message>
    <message>
        <source>警告：密码为空，请确认输入！</source>
        <translation>Warning: the password is empty, please check the input!</translation>
    </message>
    <message>
        <source>两次密码不一致，请重新输入！</source>
        <translation>The two passwords differ, please enter them again!</translation>
    </message>
    <message>
        <source>密码修改成功！</source>
        <translation>Password changed!</translation>
    </message>
    <message>
        <source>警告：检测算法都不启用，请重新设置！</source>
        <translation>Warning: no detection algorithm is enabled, please enable one!</translation>
    </message>
    <message>
        <source>所有相机均未启用，请重新确认要启用的相机</source>
        <translation>No camera is enabled, please choose the cameras to enable</translation>
    </message>
    <message>
        <source>是否保存系统参数的修改？</source>
        <translation>Save the system parameter changes?</translation>
    </message>
    <message>
        <source>注意：最大模板张数或图片记录张数的&#13;
修改需要重启才生效！</source>
        <translation>Note: a new maximum number of templates or&#13;
record pictures takes effect after a restart!</translation>
    </message>
    <message>
        <source>注意：IO通讯口或彩色相机或灰度通道或镜头优化的修改需要重启才生效！</source>
        <translation>Note: changes of the IO port, colour camera, grey channel or lens optimisation take effect after a restart!</translation>
    </message>
    <message>
        <source>修改了系统参数</source>
        <translation>System parameters changed</translation>
    </message>
    <message>
        <source>，%1从%2改为%3</source>
        <translation>, %1 changed from %2 to %3</translation>
    </message>
    <message>
        <source>，%1 改为</source>
        <translation>, %1 changed to </translation>
    </message>
    <message>
        <source>不用</source>
        <translation>off</translation>
    </message>
    <message>
        <source>，%1延时从%2改为%3</source>
        <translation>, %1 delay changed from %2 to %3</translation>
    </message>
    <message>
        <source>，%1检测自动重检次数从%2改为%3</source>
        <translation>, automatic re-checks of the %1 detection changed from %2 to %3</translation>
    </message>
    <message>
        <source>，%1号相机曝光时间从%2改为%3</source>
        <translation>, exposure of camera %1 changed from %2 to %3</translation>
    </message>
    <message>
        <source>，%1号相机增益从%2改为%3</source>
        <translation>, gain of camera %1 changed from %2 to %3</translation>
    </message>
    <message>
        <source>，%1号相机清晰度从%2改为%3</source>
        <translation>, sharpness of camera %1 changed from %2 to %3</translation>
    </message>
    <message>
        <source>，%1号相机真实度从%2改为%3</source>
        <translation>, contrast of camera %1 changed from %2 to %3</translation>
    </message>
    <message>
        <source>，%1号相机Gamma从%2改为%3</source>
        <translation>, gamma of camera %1 changed from %2 to %3</translation>
    </message>
    <message>
        <source>禁止合模</source>
        <translation>clamping prohibited</translation>
    </message>
    <message>
        <source>退格</source>
        <translation>BS</translation>
    </message>
    <message>
        <source>符号</source>
        <translation>Symbols</translation>
    </message>
    <message>
        <source>字符</source>
        <translation>Letters</translation>
    </message>
    <message>
        <source>大写</source>
        <translation>ABC</translation>
    </message>
    <message>
        <source>小写</source>
        <translation>abc</translation>
    </message>
    <message>
        <source>请输入密码！</source>
        <translation>Please enter the password!</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>警告提示</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>请输入密码</source>
        <translation>Please enter the password</translation>
    </message>
    <message>
        <source>输入框</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>密码错误，请重新输入！</source>
        <translation>Wrong password, please try again!</translation>
    </message>
    <message>
        <source>开始日期</source>
        <translation>Start date</translation>
    </message>
    <message>
        <source>开始时间</source>
        <translation>Start time</translation>
    </message>
    <message>
        <source>结束日期</source>
        <translation>End date</translation>
    </message>
    <message>
        <source>结束时间</source>
        <translation>End time</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>修改日期</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>修改时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>yyyy年MM月dd日</source>
        <translation>yyyy-MM-dd</translation>
    </message>
    <message>
        <source>时</source>
        <translation>h</translation>
    </message>
    <message>
        <source>分</source>
        <translation>min</translation>
    </message>
    <message>
        <source>日期检索错误!
是否重新检索</source>
        <translation>The date range is wrong!
Choose again?</translation>
    </message>
    <message>
        <source>程序重新启动，报警仍在：</source>
        <translation>The program restarted with the alarm active: </translation>
    </message>
    <message>
        <source>将恢复最近一次保存的参数。</source>
        <translation>The parameters as last saved will be restored.</translation>
    </message>
    <message>
        <source>将恢复参数组“%1”的备份。</source>
        <translation>The backup of parameter group &quot;%1&quot; will be restored.</translation>
    </message>
    <message>
        <source>将恢复出厂默认参数，检测区域须重新设置。</source>
        <translation>The factory default parameters will be restored; the detection regions must be set again.</translation>
    </message>
    <message>
        <source>没有可恢复的参数副本。</source>
        <translation>No usable parameter copy is left to restore.</translation>
    </message>
    <message>
        <source>系统参数文件丢失！</source>
        <translation>The system parameter file is missing!</translation>
    </message>
    <message>
        <source>系统参数“%1”第%2项已损坏，暂用最近保存的值或出厂值；请检查系统参数并保存。</source>
        <translation>System parameter row &quot;%1&quot; is damaged at position %2; the last saved or the factory value is used meanwhile. Check the system parameters and save them.</translation>
    </message>
    <message>
        <source>相机%1检测%2：区域参数（%3）已损坏，请检查该检测的区域并保存。</source>
        <translation>Camera %1 detection %2: the region rows (%3) are damaged; check this detection&apos;s regions and save them.</translation>
    </message>
    <message>
        <source>计数文件缺失，已从最后一次保存的备份恢复计数。</source>
        <translation>The count file was missing; the counters were restored from the last good copy.</translation>
    </message>
    <message>
        <source>计数文件损坏，已从最后一次保存的备份恢复计数。损坏的文件已保留为 %1。</source>
        <translation>The count file was damaged; the counters were restored from the last good copy. The damaged file was kept as %1.</translation>
    </message>
    <message>
        <source>计数文件损坏且没有备份，计数从 0 开始。损坏的文件已保留为 %1。</source>
        <translation>The count file was damaged and there was no copy; the counters start at 0. The damaged file was kept as %1.</translation>
    </message>
    <message>
        <source>相机顺序保存失败，顺序没有改变！</source>
        <translation>The camera order could not be saved; the order is unchanged!</translation>
    </message>
    <message>
        <source>检测模式</source>
        <translation>Detection mode</translation>
    </message>
    <message>
        <source>相机盖一次延时</source>
        <translation>Cover 1st delay</translation>
    </message>
    <message>
        <source>相机盖二次延时</source>
        <translation>Cover 2nd delay</translation>
    </message>
    <message>
        <source>%1号相机启用</source>
        <translation>Camera %1 enabled</translation>
    </message>
    <message>
        <source>%1号相机彩色相机</source>
        <translation>Camera %1 colour camera</translation>
    </message>
    <message>
        <source>%1号相机水平镜像</source>
        <translation>Camera %1 horizontal mirror</translation>
    </message>
    <message>
        <source>%1号相机垂直镜像</source>
        <translation>Camera %1 vertical mirror</translation>
    </message>
    <message>
        <source>信号时间</source>
        <translation>Signal timing</translation>
    </message>
    <message>
        <source>输入输出状态</source>
        <translation>Input and output states</translation>
    </message>
    <message>
        <source>此版本尚未提供IOT服务</source>
        <translation>The IoT service is not available in this version yet</translation>
    </message>
    <message>
        <source>计数已清零，但没有保存成功：重启后会恢复原来的计数！</source>
        <translation>The counts were cleared but could not be saved: the old counts come back after a restart!</translation>
    </message>
    <message>
        <source>系统参数保存失败，语言没有切换：</source>
        <translation>The system parameters could not be saved, the language was not switched: </translation>
    </message>
    <message>
        <source>出厂参数包已交给程序更新，更新时生效</source>
        <translation>The factory package was handed to the software update; it takes effect with the update</translation>
    </message>
    <message>
        <source>参数数据库检查失败，参数组没有改变</source>
        <translation>The parameter database failed its check; the parameter groups were not changed</translation>
    </message>
    <message>
        <source>参数组“%1”不存在</source>
        <translation>Parameter group "%1" does not exist</translation>
    </message>
    <message>
        <source>参数组“%1”不能覆盖或删除</source>
        <translation>Parameter group "%1" cannot be overwritten or deleted</translation>
    </message>
    <message>
        <source>参数组“%1”已删除</source>
        <translation>Parameter group "%1" deleted</translation>
    </message>
    <message>
        <source>参数组“%1”已备份</source>
        <translation>Parameter group "%1" backed up</translation>
    </message>
    <message>
        <source>参数组“%1”已存在</source>
        <translation>Parameter group "%1" already exists</translation>
    </message>
    <message>
        <source>参数组名称</source>
        <translation>Parameter group name</translation>
    </message>
    <message>
        <source>参数组名称只能是一个文件夹名：不能以“.”开头，不能包含 / \ : * ? " &lt; &gt; |</source>
        <translation>A parameter group name is one folder name: it must not start with "." or contain / \ : * ? " &lt; &gt; |</translation>
    </message>
    <message>
        <source>参数组还原没有完成，下次启动时将完成还原</source>
        <translation>The parameter group restore did not finish; the next start completes it</translation>
    </message>
    <message>
        <source>只有高级用户可以设置维护密码</source>
        <translation>Only an advanced user can set the service password</translation>
    </message>
    <message>
        <source>密码只能包含西文字母、数字和符号</source>
        <translation>A password may only contain Latin letters, digits and symbols</translation>
    </message>
    <message>
        <source>导出失败：有文件没有复制到U盘，测试图片没有删除</source>
        <translation>Export failed: some files were not copied to the USB stick; no test images were deleted</translation>
    </message>
    <message>
        <source>找不到出厂参数包</source>
        <translation>The factory package was not found</translation>
    </message>
    <message>
        <source>操作记录清空失败</source>
        <translation>The operation record could not be cleared</translation>
    </message>
    <message>
        <source>文件复制失败，参数组没有改变</source>
        <translation>A file could not be copied; the parameter groups were not changed</translation>
    </message>
    <message>
        <source>正在导出数据，请稍候……</source>
        <translation>Exporting data, please wait...</translation>
    </message>
    <message>
        <source>清空记录</source>
        <translation>Clear record</translation>
    </message>
    <message>
        <source>系统维护</source>
        <translation>Maintenance</translation>
    </message>
    <message>
        <source>维护密码</source>
        <translation>Service password</translation>
    </message>
    <message>
        <source>维护密码保存失败</source>
        <translation>The service password could not be saved</translation>
    </message>
    <message>
        <source>维护密码已设置</source>
        <translation>The service password is set</translation>
    </message>
    <message>
        <source>维护密码必须是四位数字</source>
        <translation>The service password must be four digits</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>系统参数保存失败，修改没有生效：</source>
        <translation>The system parameters could not be saved; nothing was changed: </translation>
    </message>
    <message>
        <source>“%1”的值无效</source>
        <translation>The value of “%1” is not valid</translation>
    </message>
    <message>
        <source>第%1步的“%2”无效</source>
        <translation>“%2” of step %1 is not valid</translation>
    </message>
    <message>
        <source>第%1步不是一个对象</source>
        <translation>Step %1 is not an object</translation>
    </message>
    <message>
        <source>第%1步的输出方式%2不存在</source>
        <translation>Step %1 has no output kind %2</translation>
    </message>
    <message>
        <source>JSON格式错误（第%1个字符）：%2</source>
        <translation>JSON error (character %1): %2</translation>
    </message>
    <message>
        <source>JSON文本不是一个对象</source>
        <translation>The JSON text is not an object</translation>
    </message>
    <message>
        <source>检测次数%1不在%2~%3之间</source>
        <translation>The detection count %1 is not between %2 and %3</translation>
    </message>
    <message>
        <source>只设定了%1步，少于检测次数%2</source>
        <translation>Only %1 steps are set, fewer than the detection count %2</translation>
    </message>
    <message>
        <source>第%1步的检测序号%2不在0~%3之间</source>
        <translation>The detection %2 of step %1 is not between 0 and %3</translation>
    </message>
    <message>
        <source>第%1步的触发输入%2不在0~%3之间</source>
        <translation>The trigger input %2 of step %1 is not between 0 and %3</translation>
    </message>
    <message>
        <source>第%1步的输出%2不在0~%3之间</source>
        <translation>The output %2 of step %1 is not between 0 and %3</translation>
    </message>
    <message>
        <source>检测序号%1被用了两次</source>
        <translation>Detection %1 is used twice</translation>
    </message>
    <message>
        <source>没有一步控制允许合模</source>
        <translation>No step controls the clamp permit</translation>
    </message>
    <message>
        <source>存储的自定义IO流程无效，请先重新设定检测步骤</source>
        <translation>The stored custom IO process is not valid: set the detection steps first</translation>
    </message>
    <message>
        <source>，自定义IO流程</source>
        <translation>, custom IO process</translation>
    </message>
    <message>
        <source>自定义IO流程无效：%1。不检测，合模保持切断，请在“IO设置”中重新设定。</source>
        <translation>The custom IO process is not valid: %1. Nothing is detected and the clamp permit stays withheld; set the process again under “IO settings”.</translation>
    </message>
    <message>
        <source>检测程序停顿，合模和顶针许可曾被撤回</source>
        <translation>The monitor stood still: the clamp and ejector permits were withheld meanwhile</translation>
    </message>
    <message>
        <source>%1检测没有区域，不检查任何东西：合模许可已撤回，点此处理</source>
        <translation>%1: no region, this detection checks nothing: clamp permit withheld, tap here</translation>
    </message>
    <message>
        <source>%1检测没有区域，按操作员的决定不检查</source>
        <translation>%1: no region, not checked by the operator's decision</translation>
    </message>
    <message>
        <source>%1号相机的%2检测没有区域：操作员决定不检查，给合模许可</source>
        <translation>Camera %1, %2: no region; the operator decided to run it unchecked and give the clamp permit</translation>
    </message>
    <message>
        <source>参数文件损坏，已恢复出厂默认参数：没有检测区域，合模许可撤回，直到设置区域。</source>
        <translation>The parameter file was damaged and the factory defaults were restored: there are no detection regions; the clamp permit is withheld until regions are set.</translation>
    </message>
    <message>
        <source>%1号相机的%2检测没有区域，不检查任何东西。
不检查就给合模许可吗？也可以在区域设置中画出区域。</source>
        <translation>Camera %1, %2: no region, this detection checks nothing.
Give the clamp permit without checking it? Regions can also be drawn in the area settings.</translation>
    </message>
    <message>
        <source>（Modbus客户端%1）</source>
        <translation> (Modbus client %1)</translation>
    </message>
    <message>
        <source>Modbus客户端%1要求切换到参数组“%2”，已拒绝：%3</source>
        <translation>Modbus client %1 asked to switch to parameter group “%2”; refused: %3</translation>
    </message>
    <message>
        <source>%1号相机第%2次检测没有区域</source>
        <translation>camera %1, detection %2 has no region</translation>
    </message>
    <message>
        <source>参数组的参数文件无法读取</source>
        <translation>the group's parameter file cannot be read</translation>
    </message>
</context>
</TS>
