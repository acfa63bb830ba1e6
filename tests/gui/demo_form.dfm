// A test form with every control kind and a shuffled tab order.
object DemoForm: TDemoForm
  Left = 100
  Top = 80
  BorderStyle = bsDialog
  Caption = 'Forms demo & @test'
  ClientHeight = 220
  ClientWidth = 400
  Font.Height = -13
  object Label1: TLabel
    Left = 10
    Top = 120
    Width = 120
    Height = 20
    Caption = 'a & b @c %s'
  end
  object Bevel1: TBevel
    Left = 5
    Top = 5
    Width = 240
    Height = 140
  end
  object ListBox1: TListBox
    Left = 10
    Top = 10
    Width = 120
    Height = 84
    ItemHeight = 20
    Items.Strings = (
      'a@b'
      'c&d'
      'three'
      'four'
      'five'
      'six'
      'seven'
      'eight'
      'nine'
      'ten')
    TabOrder = 2
  end
  object Fail: TButton
    Left = 140
    Top = 45
    Width = 100
    Height = 25
    Caption = 'Fail'
    TabOrder = 1
    OnClick = FailClick
  end
  object Report: TButton
    Left = 140
    Top = 10
    Width = 100
    Height = 25
    Caption = '&Report @1'
    TabOrder = 4
    OnClick = ReportClick
  end
  object MaskEdit1: TMaskEdit
    Left = 140
    Top = 80
    Width = 100
    Height = 25
    EditMask = '9999;0;_'
    Text = '12'
    TabOrder = 3
  end
  object Memo1: TMemo
    Left = 250
    Top = 10
    Width = 140
    Height = 200
    ScrollBars = ssVertical
    TabOrder = 0
  end
end
